#pragma once

struct _SecretCollection;

// Takes the keyring's "default" alias off its collection while it lives, so
// that storing into the default collection fails, and gives it back after.
// Only in the private keyring of the test environment: elsewhere it is never
// in effect.
// Glib's headers stay out of here, away from Qt's (its "signals" macro).
class NoDefaultCollection
{
public:
    NoDefaultCollection();
    ~NoDefaultCollection();
    NoDefaultCollection(const NoDefaultCollection&) = delete;
    NoDefaultCollection& operator=(const NoDefaultCollection&) = delete;

    bool isInEffect() const { return m_inEffect; }

private:
    _SecretCollection* m_collection = nullptr;
    bool m_inEffect = false;
};
