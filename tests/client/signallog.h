#pragma once

#include <QObject>
#include <QStringList>

class ApiClient;

// Every signal of an ApiClient as one readable line, in emission order, so
// that tests compare whole sequences of outcomes.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    explicit SignalLog(ApiClient& client);

    QStringList lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    void add(const QString& line) { m_lines << line; }

    QStringList m_lines;
};
