#pragma once

#include <string>

// Where the account's pass code is kept between runs, out of the settings file. An Android build
// plugs in the platform's key store; the default keeps one file in the writable folder that only
// the user can read (mode 0600), replaced whole through a temporary file and a rename. The code is
// never logged. Main thread only.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The stored pass code into out; false when none is stored (or it cannot be read).
    virtual bool loadPassCode(std::string& out) = 0;
    // Replaces the stored pass code (an empty code leaves an empty entry); false when it could
    // not be written (the old entry stays whole).
    virtual bool storePassCode(const std::string& code) = 0;

    // The store in use: the plugged one, else the writable folder's file.
    static CredentialStore* get();
    // Plugs a store in (not owned; nullptr goes back to the file).
    static void set(CredentialStore* store);
};

// The writable folder's credential file.
class FileCredentialStore : public CredentialStore {
public:
    static constexpr const char* kFileName = "credentials";

    bool loadPassCode(std::string& out) override;
    bool storePassCode(const std::string& code) override;

    // The writable folder + kFileName; empty without a writable folder.
    static std::string path();
};
