#pragma once
// The registry as the windows use it: open a key, query a value, close the key, shaped as the
// Windows functions of advapi32 in their ANSI form. Results are Windows error codes (0 is
// success), a value comes with its type code, and texts go in and come out in the ANSI code
// page (Windows-1252).
//
// Here the registry is a text store in the format of Windows registry export files, the file
// "registry.reg" in the program's directory, read afresh whenever a key is opened. It is read
// only, as HKEY_LOCAL_MACHINE is to a standard user: asking for a key with any right to
// change it is refused with ERROR_ACCESS_DENIED. The keys a caller opens belong to the
// Registry object it was handed, so a test reads a fixture store of its own.
//
// On Windows, a registry.cpp that forwards to advapi32 replaces this one; keep <windows.h>
// out of this header, its macros carry the same names as the constants below.

#include <QString>
#include <cstdint>
#include <map>
#include <memory>

namespace zarvo::core {
class FileLayer;
}

namespace zarvo::registry {

using HKEY = std::intptr_t; // a key's handle value
using LONG = std::int32_t;
using DWORD = std::uint32_t;

// The predefined root keys, sign-extended as Windows does.
constexpr HKEY HKEY_CLASSES_ROOT = HKEY(std::int32_t(0x80000000u));
constexpr HKEY HKEY_CURRENT_USER = HKEY(std::int32_t(0x80000001u));
constexpr HKEY HKEY_LOCAL_MACHINE = HKEY(std::int32_t(0x80000002u));
constexpr HKEY HKEY_USERS = HKEY(std::int32_t(0x80000003u));
constexpr HKEY HKEY_CURRENT_CONFIG = HKEY(std::int32_t(0x80000005u));

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_CREATE_LINK = 0x0020;
constexpr DWORD KEY_READ = 0x20019;

// The store and the keys opened on it; the program's owner makes one on its file layer.
class Registry
{
public:
    // The store is "registry.reg" in the program's folder of disk.
    explicit Registry(const core::FileLayer &disk);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // Opens hKey\lpSubKey (hKey a root key or an open key) and gives its handle in *phkResult.
    // A missing key gives ERROR_FILE_NOT_FOUND.
    LONG RegOpenKeyExA(HKEY hKey, const char *lpSubKey, DWORD ulOptions, DWORD samDesired, HKEY *phkResult);

    // Gives the type code and the data of a value (an empty or null name is the key's default
    // value). *lpcbData holds the buffer's size before the call and the number of bytes stored
    // after it. A missing value gives ERROR_FILE_NOT_FOUND; data larger than the buffer gives
    // ERROR_MORE_DATA with the needed size in *lpcbData. Texts come as stored: with their
    // terminating zero byte when they were stored with one.
    LONG RegQueryValueExA(HKEY hKey, const char *lpValueName, DWORD *lpReserved, DWORD *lpType,
                          unsigned char *lpData, DWORD *lpcbData);

    LONG RegCloseKey(HKEY hKey);

    // Keys opened through this object and not yet closed.
    int openKeyCount() const { return static_cast<int>(m_openKeys.size()); }

    QString storePath() const;

private:
    struct OpenKey; // its path, and its values as they were when it was opened

    const core::FileLayer &m_disk;
    std::map<HKEY, std::unique_ptr<OpenKey>> m_openKeys;
    HKEY m_lastHandle = 0x100;
};

} // namespace zarvo::registry
