// The credential store on Linux: the desktop's Secret Service through
// libsecret. Glib's headers are kept apart from Qt's (its "signals" macro).
#include "credentialstore.h"

#include <libsecret/secret.h>

namespace {

static_assert(sizeof(wchar_t) == sizeof(gunichar), "std::wstring holds UTF-32 on this platform");

// The Secret Service stores a record over the item whose attributes it
// matches, in one step. So the target is the only attribute, and the user name
// follows this prefix in the item's label.
const SecretSchema credentialSchema = {
    "org.korvanta.Tessaline.Credential",
    SECRET_SCHEMA_NONE,
    {
        {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
};
constexpr char labelPrefix[] = "Korvanta Tessaline local API: ";

std::optional<std::string> toUtf8(const std::wstring& text)
{
    g_autofree gchar* utf8 =
        g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(text.data()),
                       static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
    if (!utf8)
        return std::nullopt;
    return std::string(utf8);
}

std::wstring fromUtf8(const char* text)
{
    glong length = 0;
    g_autofree gunichar* ucs4 = g_utf8_to_ucs4(text, -1, nullptr, &length, nullptr);
    if (!ucs4)
        return {};
    return std::wstring(reinterpret_cast<const wchar_t*>(ucs4), static_cast<size_t>(length));
}

// The item comes with its secret loaded by the search.
CredentialStore::Record recordOf(SecretItem* item)
{
    CredentialStore::Record record;
    g_autofree gchar* label = secret_item_get_label(item);
    if (label && g_str_has_prefix(label, labelPrefix))
        record.userName = fromUtf8(label + sizeof(labelPrefix) - 1);

    if (SecretValue* value = secret_item_get_secret(item)) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        record.secret.assign(bytes, length);
        secret_value_unref(value);
    }
    return record;
}

} // namespace

std::optional<CredentialStore::Record> CredentialStore::read(const std::wstring& target)
{
    const std::optional<std::string> targetUtf8 = toUtf8(target);
    if (!targetUtf8)
        return std::nullopt;
    // Searched through the service itself: secret_password_search_sync leaves
    // a few bytes of every item it finds behind in a main context of its own.
    g_autoptr(GHashTable) attributes =
        secret_attributes_build(&credentialSchema, "target", targetUtf8->c_str(), nullptr);
    const auto flags =
        static_cast<SecretSearchFlags>(SECRET_SEARCH_LOAD_SECRETS | SECRET_SEARCH_UNLOCK);
    GList* items =
        secret_service_search_sync(nullptr, &credentialSchema, attributes, flags, nullptr, nullptr);
    if (!items)
        return std::nullopt;
    Record record = recordOf(SECRET_ITEM(items->data));
    g_list_free_full(items, g_object_unref);
    return record;
}

bool CredentialStore::write(const std::wstring& target, const Record& record)
{
    const std::optional<std::string> targetUtf8 = toUtf8(target);
    const std::optional<std::string> userUtf8 = toUtf8(record.userName);
    if (!targetUtf8 || !userUtf8)
        return false;

    const std::string label = labelPrefix + *userUtf8;
    SecretValue* value =
        secret_value_new(record.secret.data(), static_cast<gssize>(record.secret.size()),
                         "application/octet-stream");
    const gboolean stored = secret_password_store_binary_sync(
        &credentialSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, nullptr,
        "target", targetUtf8->c_str(), nullptr);
    secret_value_unref(value);
    return stored;
}
