/*
 * Takes the default alias away from the keyring's default collection for the object's lifetime,
 * and the destructor puts it back. The constructor keeps the collection it found, then clears the
 * alias. The destructor restores the alias only when that clearing succeeded.
 */
#include "nodefaultcollection.h"
#include "testenvironment.h"

#include <libsecret/secret.h>

NoDefaultCollection::NoDefaultCollection()
{
    // A crash while in effect would leave the keyring without its default:
    // only the test environment's own may risk that.
    if (!TestEnvironment::usesPrivateKeyring())
        return;
    g_autoptr(SecretService) service =
        secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    if (!service)
        return;
    m_collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                    SECRET_COLLECTION_NONE, nullptr, nullptr);
    // A missing default collection or a failed alias change leaves m_inEffect false, so the
    // destructor restores nothing and only drops the collection reference.
    m_inEffect = m_collection && secret_service_set_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                               nullptr, nullptr, nullptr);
}

NoDefaultCollection::~NoDefaultCollection()
{
    if (m_inEffect)
        secret_service_set_alias_sync(secret_collection_get_service(m_collection),
                                      SECRET_COLLECTION_DEFAULT, m_collection, nullptr, nullptr);
    if (m_collection)
        g_object_unref(m_collection);
}
