#include "registry.h"

#include "ansi.h"
#include "failure.h"
#include "regfile.h"
#include "filelayer.h"

#include <cstring>

namespace zarvo::registry {

struct Registry::OpenKey
{
    QString path;
    regfile::Values values;
};

namespace {

regfile::Store readStore(const core::FileLayer &disk, const QString &path)
{
    QByteArray bytes;
    const int failure = runToEnd([&] { bytes = disk.readAll(path); });
    if (failure != 0)
        return {}; // no store: no keys below the roots
    return regfile::parse(bytes);
}

} // namespace

Registry::Registry(const core::FileLayer &disk)
    : m_disk(disk)
{
}

QString Registry::storePath() const
{
    return m_disk.programDirectory() + QStringLiteral("/registry.reg");
}

Registry::~Registry() = default;

LONG Registry::RegOpenKeyExA(HKEY hKey, const char *lpSubKey, DWORD ulOptions, DWORD samDesired, HKEY *phkResult)
{
    Q_UNUSED(ulOptions);
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = 0;
    QString base = regfile::rootPath(hKey);
    if (base.isEmpty()) {
        const auto it = m_openKeys.find(hKey);
        if (it == m_openKeys.end())
            return ERROR_INVALID_HANDLE;
        base = it->second->path;
    }
    if (samDesired & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK))
        return ERROR_ACCESS_DENIED;
    const QString sub = lpSubKey ? ansi::decode(QByteArray(lpSubKey)) : QString();
    const QString path = sub.isEmpty() ? base : base + QLatin1Char('\\') + regfile::fold(sub);
    const regfile::Store store = readStore(m_disk, storePath());
    if (path != base && !regfile::keyExists(store, path))
        return ERROR_FILE_NOT_FOUND;
    m_lastHandle += 4;
    m_openKeys.emplace(m_lastHandle, std::make_unique<OpenKey>(OpenKey{path, store.value(path)}));
    *phkResult = m_lastHandle;
    return ERROR_SUCCESS;
}

LONG Registry::RegQueryValueExA(HKEY hKey, const char *lpValueName, DWORD *lpReserved, DWORD *lpType,
                                unsigned char *lpData, DWORD *lpcbData)
{
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    const auto it = m_openKeys.find(hKey);
    if (it == m_openKeys.end())
        return ERROR_INVALID_HANDLE;
    const regfile::Values &values = it->second->values;
    const QString name = lpValueName ? regfile::fold(ansi::decode(QByteArray(lpValueName))) : QString();
    const auto value = values.constFind(name);
    if (value == values.constEnd())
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

LONG Registry::RegCloseKey(HKEY hKey)
{
    if (!regfile::rootPath(hKey).isEmpty())
        return ERROR_SUCCESS;
    return m_openKeys.erase(hKey) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace zarvo::registry
