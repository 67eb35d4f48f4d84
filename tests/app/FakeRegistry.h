// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/about/Registry.h"

#include <QByteArray>
#include <QList>
#include <QMap>

// A registry held in memory that remembers what was asked of it.
class FakeRegistry : public Registry {
public:
    struct Value {
        std::uint32_t type;
        QByteArray data;  // its size is the value's size
    };

    // Keys live under HKEY_LOCAL_MACHINE only.
    void Set(const QByteArray& key, const QByteArray& name, const Value& value);

    long RegOpenKeyEx(Key Root, const QByteArray& SubKey, std::uint32_t Options,
                      std::uint32_t SamDesired, Key& Result) override;
    long RegQueryValueEx(Key OpenKey, const QByteArray& ValueName, std::uint32_t& Type,
                         QByteArray& Data, std::uint32_t& Size) override;
    long RegCloseKey(Key OpenKey) override;

    QList<QByteArray> opened;    // every key asked for, found or not
    QList<std::uint32_t> masks;  // the access asked for with each
    QList<Key> closed;           // every handle closed
    QList<Key> handedOut;        // every handle of a key found

private:
    QMap<QByteArray, QMap<QByteArray, Value>> m_keys;
    QList<QByteArray> m_handles;  // handle n is m_handles[n - 1]
};
