// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/TextInterner.h"

#include "model/Windows1252.h"

#include <cstdint>

// The table is sized once and never grows. Because SlotCount is a power of two, a hash picks its
// slot by masking instead of dividing.
TextInterner::TextInterner() : m_slots(SlotCount) {}

QString TextInterner::Intern(QByteArrayView bytes) {
    // Texts over 64 bytes are decoded every time and never stored, so no slot's key is ever longer
    // than that.
    if (bytes.size() > MaxLength) return Windows1252::Decode(bytes.data(), bytes.size());
    // FNV-1a: the keys are short, and a library hash costs more than the lookup saves.
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Linear probing starts at the hash's slot and steps one slot on, wrapping at the end. The
    // loop always ends because stores stop at half the slots, so an unused slot always remains.
    std::size_t i = hash & (SlotCount - 1);
    for (;; i = (i + 1) & (SlotCount - 1)) {
        Slot& slot = m_slots[i];
        if (!slot.used) break;
        if (slot.key == bytes) return slot.text;
    }
    QString text = Windows1252::Decode(bytes.data(), bytes.size());
    // Once 2048 texts are held, a new text is still decoded and returned but not stored. Otherwise
    // i is the empty slot where the probe stopped.
    if (m_entries < MaxEntries) {
        Slot& slot = m_slots[i];
        slot.key = bytes.toByteArray();
        slot.text = text;
        slot.used = true;
        ++m_entries;
    }
    return text;
}
