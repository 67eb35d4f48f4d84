// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeRegistry.h"

void FakeRegistry::Set(const QByteArray& key, const QByteArray& name, const Value& value) {
    m_keys[key][name] = value;
}

long FakeRegistry::RegOpenKeyEx(Key Root, const QByteArray& SubKey, std::uint32_t,
                                std::uint32_t SamDesired, Key& Result) {
    // Every request is recorded before it is checked, so tests see attempts on missing keys and
    // the access asked for too.
    opened.append(SubKey);
    masks.append(SamDesired);
    // Only HKEY_LOCAL_MACHINE holds keys; a miss gives a null handle and ERROR_FILE_NOT_FOUND.
    if (Root != HKEY_LOCAL_MACHINE || !m_keys.contains(SubKey)) {
        Result = 0;
        return ERROR_FILE_NOT_FOUND;
    }
    m_handles.append(SubKey);
    // Handles are 1-based positions in m_handles: the first key opened gets 1, and opening the
    // same key twice gives two handles.
    Result = static_cast<Key>(m_handles.size());
    handedOut.append(Result);
    return ERROR_SUCCESS;
}

long FakeRegistry::RegQueryValueEx(Key OpenKey, const QByteArray& ValueName, std::uint32_t& Type,
                                   QByteArray& Data, std::uint32_t& Size) {
    if (OpenKey == 0 || OpenKey > static_cast<Key>(m_handles.size())) return 6;
    const auto& values = m_keys[m_handles[static_cast<qsizetype>(OpenKey) - 1]];
    const auto found = values.find(ValueName);
    if (found == values.end()) return ERROR_FILE_NOT_FOUND;
    const Value& value = found.value();
    // Size is in and out: it brings the caller's buffer size and, on success, takes the value's
    // size; a value larger than the buffer leaves Data untouched.
    if (static_cast<std::uint32_t>(value.data.size()) > Size) return 234;  // more data
    // Overwrites the start of Data, growing it when needed; bytes past the value stay as they
    // were.
    Data.replace(0, value.data.size(), value.data);
    Type = value.type;
    Size = static_cast<std::uint32_t>(value.data.size());
    return ERROR_SUCCESS;
}

// Closing only records the handle; it stays usable for later queries.
long FakeRegistry::RegCloseKey(Key OpenKey) {
    closed.append(OpenKey);
    return ERROR_SUCCESS;
}
