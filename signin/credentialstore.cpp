/*
 * Keeps the program's one credential store in a function-local static; the first call of current()
 * creates the keychain store when none was installed.
 */
#include "signin/credentialstore.h"

#include "signin/keychaincredentialstore.h"

namespace
{
std::unique_ptr<CredentialStore> &installedStore()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}
} // namespace

CredentialStore::~CredentialStore() = default;

CredentialStore *CredentialStore::current()
{
    std::unique_ptr<CredentialStore> &store = installedStore();
    if (!store)
        store = std::make_unique<KeychainCredentialStore>();
    return store.get();
}

void CredentialStore::setCurrent(std::unique_ptr<CredentialStore> store)
{
    // The store held before is destroyed here.
    installedStore() = std::move(store);
}
