#pragma once

// The environment of tests/run_test.sh, which every test program linked with
// this enters before main: started outside it, by an IDE or by hand, the
// program runs itself again through that script, so it never reaches the
// user's keyring, settings or home.
namespace TestEnvironment {

// Whether the session bus is the private one of tests/run_with_keyring.sh, so
// that changing the keyring's records and aliases harms no one.
bool usesPrivateKeyring();

} // namespace TestEnvironment
