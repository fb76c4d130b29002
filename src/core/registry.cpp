#include "registry.h"

#include "ansi.h"
#include "appinfo.h"
#include "failure.h"
#include "regfile.h"
#include "services.h"
#include "textfile.h"

#include <cstring>
#include <map>

namespace zarvo::registry {
namespace {

using OpenKey = core::Services::OpenKey;

std::map<HKEY, OpenKey> &openKeys()
{
    return core::Services::current().openKeys;
}

HKEY nextHandle()
{
    HKEY &handle = core::Services::current().lastHandle;
    handle += 4;
    return handle;
}

regfile::Store readStore()
{
    QByteArray bytes;
    const int failure = runToEnd([&] { bytes = textfile::readAll(storePath()); });
    if (failure != 0)
        return {}; // no store: no keys below the roots
    return regfile::parse(bytes);
}

} // namespace

QString storePath()
{
    return appinfo::programDirectory() + QStringLiteral("/registry.reg");
}

LONG RegOpenKeyExA(HKEY hKey, const char *lpSubKey, DWORD ulOptions, DWORD samDesired, HKEY *phkResult)
{
    Q_UNUSED(ulOptions);
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = 0;
    QString base = regfile::rootPath(hKey);
    if (base.isEmpty()) {
        const auto it = openKeys().find(hKey);
        if (it == openKeys().end())
            return ERROR_INVALID_HANDLE;
        base = it->second.path;
    }
    if (samDesired & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK))
        return ERROR_ACCESS_DENIED;
    const QString sub = lpSubKey ? ansi::decode(QByteArray(lpSubKey)) : QString();
    const QString path = sub.isEmpty() ? base : base + QLatin1Char('\\') + regfile::fold(sub);
    const regfile::Store store = readStore();
    if (path != base && !regfile::keyExists(store, path))
        return ERROR_FILE_NOT_FOUND;
    const HKEY handle = nextHandle();
    openKeys().emplace(handle, OpenKey{path, store.value(path)});
    *phkResult = handle;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, const char *lpValueName, DWORD *lpReserved, DWORD *lpType, unsigned char *lpData,
                      DWORD *lpcbData)
{
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    const auto it = openKeys().find(hKey);
    if (it == openKeys().end())
        return ERROR_INVALID_HANDLE;
    const QString name = lpValueName ? regfile::fold(ansi::decode(QByteArray(lpValueName))) : QString();
    const auto value = it->second.values.constFind(name);
    if (value == it->second.values.constEnd())
        return ERROR_FILE_NOT_FOUND;
    const QByteArray data = regfile::ansiData(*value);
    const auto size = static_cast<DWORD>(data.size());
    if (lpType)
        *lpType = value->type;
    if (!lpData) {
        if (lpcbData)
            *lpcbData = size;
        return ERROR_SUCCESS;
    }
    if (size > *lpcbData) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(lpData, data.constData(), data.size());
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey)
{
    if (!regfile::rootPath(hKey).isEmpty())
        return ERROR_SUCCESS;
    return openKeys().erase(hKey) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

int openKeyCount()
{
    return static_cast<int>(openKeys().size());
}

} // namespace zarvo::registry
