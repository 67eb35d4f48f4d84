// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about/SystemInfo.h"

#include "model/TW_Error.h"
#include "ui/about/ProgramStarter.h"
#include "ui/toolkit/MessageBox.h"

namespace {

// The first lookup: this value names the program's full path, which is started as it stands
// without checking that the file exists.
const QString SysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString SysInfoValue = QStringLiteral("PATH");
// The fallback lookup: this value names a folder; SysInfoProgram is appended to it, and the result
// must exist as a file before it is started.
const QString SysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString SysInfoLocationValue = QStringLiteral("MSINFO");
const QString SysInfoProgram = QStringLiteral("\\MSINFO32.EXE");

constexpr std::uint32_t KeyAccess = 0x2003F;
constexpr qsizetype BufferSize = 1024;
constexpr std::int32_t InvalidProcedureCall = 5;

// Closes the key however GetKeyValue leaves, also when a value of size 0 raises.
class OpenKey {
public:
    explicit OpenKey(Registry& registry) : m_registry(registry) {}
    // Runs on every way out of GetKeyValue, including both early returns and the throw for a
    // size-0 value.
    ~OpenKey() { m_registry.RegCloseKey(handle); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    // Written by RegOpenKeyEx through its reference parameter; it holds 0 until then.
    Registry::Key handle = 0;

private:
    Registry& m_registry;
};

}  // namespace

const QString SystemInfo::UnavailableMessage =
    QStringLiteral("System Information Is Unavailable At This Time");

SystemInfo::SystemInfo(Registry& registry, ProgramStarter& starter)
    : m_registry(registry), m_starter(starter) {}

// Any exception from the lookups, including the TW_Error for a size-0 value, is caught here, which
// is what lets the header promise that this never throws.
void SystemInfo::StartSysInfo(QWidget* owner) {
    bool started = false;
    try {
        started = StartFromRegistry();
    } catch (...) {
        started = false;  // every failure ends in the one message
    }
    if (!started) MessageBox::Show(owner, UnavailableMessage);
}

// The folder key is tried only when the path key's value cannot be read; a readable path whose
// Start fails returns false without trying the folder.
bool SystemInfo::StartFromRegistry() {
    QString SysInfoPath;
    if (GetKeyValue(Registry::HKEY_LOCAL_MACHINE, SysInfoKey, SysInfoValue, SysInfoPath)) {
        return m_starter.Start(SysInfoPath);
    }
    if (GetKeyValue(Registry::HKEY_LOCAL_MACHINE, SysInfoLocationKey, SysInfoLocationValue,
                    SysInfoPath)) {
        // SysInfoProgram begins with a backslash, so a folder value with no trailing separator
        // still yields folder\file.
        const QString program = SysInfoPath + SysInfoProgram;
        if (m_starter.FileExists(program)) return m_starter.Start(program);
    }
    return false;
}

bool SystemInfo::GetKeyValue(const Registry::Key& KeyRoot, const QString& KeyName,
                             const QString& SubKeyRef, QString& KeyVal) {
    OpenKey hKey(m_registry);
    if (m_registry.RegOpenKeyEx(KeyRoot, KeyName.toLocal8Bit(), 0, KeyAccess, hKey.handle) !=
        Registry::ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    // KeyValSize tells the registry the buffer's size on entry; on success it holds the value's
    // real size, which may exceed the buffer.
    QByteArray tmpVal(BufferSize, '\0');
    std::uint32_t KeyValSize = BufferSize;
    std::uint32_t KeyValType = 0;
    if (m_registry.RegQueryValueEx(hKey.handle, SubKeyRef.toLocal8Bit(), KeyValType, tmpVal,
                                   KeyValSize) != Registry::ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    if (KeyValSize == 0) {
        throw TW_Error(InvalidProcedureCall, QStringLiteral("GetKeyValue"),
                       QStringLiteral("Invalid procedure call or argument"));
    }
    // Cuts the buffer to the reported size but never grows it: a size of 2000 keeps all 1024
    // bytes, and a size of 6 keeps 6. A string's terminating zero is then dropped, so "abc\0"
    // gives "abc".
    tmpVal.truncate(std::min<qsizetype>(KeyValSize, tmpVal.size()));
    if (!tmpVal.isEmpty() && tmpVal.back() == '\0') tmpVal.chop(1);

    switch (KeyValType) {
        case Registry::REG_SZ:
            KeyVal = QString::fromLocal8Bit(tmpVal);
            break;
        case Registry::REG_DWORD: {
            // Little-endian; the zero byte dropped above is the top one.
            std::uint32_t number = 0;
            // Builds the number from the highest remaining byte down to the lowest: bytes 01 02 00
            // 00 become 01 02 00 after the chop, and the loop gives 2, then 2*256+1 = 513.
            for (qsizetype i = std::min<qsizetype>(tmpVal.size(), 4) - 1; i >= 0; --i) {
                number = (number << 8) | static_cast<std::uint8_t>(tmpVal[i]);
            }
            KeyVal = QString::number(number);
            break;
        }
        default:
            break;  // other types leave KeyVal as it was
    }
    return true;
}
