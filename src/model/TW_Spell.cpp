// SPDX-License-Identifier: GPL-3.0-or-later
#include "TW_Spell.h"

#include "model/Windows1252.h"

#include <cstring>

namespace {

std::uint8_t WidthFor(qsizetype total) {
    // The total is the largest end offset, so its width fits every offset: 200 bytes take 1, 300
    // take 2, 70000 take 4.
    if (total <= 0xFF) return 1;
    if (total <= 0xFFFF) return 2;
    return 4;
}

// Offsets are stored least significant byte first, in as many bytes as the block needs.
void PutOffset(char* at, std::uint32_t value, std::uint8_t width) {
    // 300 in two bytes is stored as 0x2C, then 0x01.
    for (std::uint8_t i = 0; i < width; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

std::uint32_t GetOffset(const char* at, std::uint8_t width) {
    std::uint32_t value = 0;
    for (std::uint8_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    }
    return value;
}

}  // namespace

TW_Spell::TW_Spell(const TW_Spell& other)
    : m_width(other.m_width),
      m_utf8(other.m_utf8),
      m_schoolsPending(other.m_schoolsPending),
      m_wasUpdated(other.m_wasUpdated) {
    if (other.m_block) {
        // The offset table plus the last slot's end, which is the byte count of all texts
        // together.
        const std::size_t size = Slots * m_width + other.End(Slots - 1);
        m_block.reset(new char[size]);
        std::memcpy(m_block.get(), other.m_block.get(), size);
    }
    // A new Extra, but its shared list pointers still point at the same lists.
    if (other.m_extra) m_extra = std::make_unique<Extra>(*other.m_extra);
}

TW_Spell& TW_Spell::operator=(const TW_Spell& other) {
    // Copies first and then moves, so a throw while copying leaves this record as it was.
    if (this != &other) *this = TW_Spell(other);
    return *this;
}

TW_Spell::Extra& TW_Spell::Extras() const {
    // Made on first need; const callers can make it because m_extra is mutable.
    if (!m_extra) m_extra = std::make_unique<Extra>();
    return *m_extra;
}

std::uint32_t TW_Spell::End(std::size_t slot) const {
    // With no block every offset reads 0, so every text is empty.
    if (!m_block) return 0;
    return GetOffset(m_block.get() + slot * m_width, m_width);
}

QByteArrayView TW_Spell::Slot(std::size_t index) const {
    if (!m_block) return {};
    const std::uint32_t from = Begin(index);
    // A view into the block, valid only until Build replaces it.
    return QByteArrayView(TextStart() + from, End(index) - from);
}

QString TW_Spell::Text(std::size_t field) const {
    const QByteArrayView bytes = Slot(field);
    if (!m_utf8) return Windows1252::Decode(bytes.data(), bytes.size());
    return QString::fromUtf8(bytes.data(), bytes.size());
}

TW_List TW_Spell::Fetch_Spell_Schools_Collection() const {
    if (m_schoolsPending) {
        // The file's "~~"-separated text becomes the list once, and that list
        // object is the record's from then on.
        const QString text = this->Text(SchoolsText);
        auto list = std::make_shared<QStringList>();
        // A text without separators gives a list of one; an empty text gives an empty list, not
        // one holding an empty string.
        if (!text.isEmpty()) *list = text.split(QStringLiteral("~~"));
        Extras().schools = std::move(list);
        m_schoolsPending = false;
    }
    return m_extra ? m_extra->schools : TW_List();
}

void TW_Spell::Set_Spell_Schools_Collection(const TW_List& New_Spell_Schools) {
    // Cleared so a later fetch does not replace this list with the file's schools text.
    m_schoolsPending = false;
    Extras().schools = New_Spell_Schools;
}

void TW_Spell::SetText(std::size_t field, QStringView value) {
    // A record still in the file's code page moves to UTF-8 as a whole, so
    // that any character can be stored.
    std::array<QByteArray, Slots> converted;
    std::array<QByteArrayView, Slots> texts;
    for (std::size_t i = 0; i < Slots; ++i) {
        if (i == field) {
            converted[i] = value.toUtf8();
            texts[i] = converted[i];
        } else if (m_utf8) {
            // This view points into the old block; Build copies every text before it swaps the
            // block in, so the view stays valid.
            texts[i] = Slot(i);
        } else {
            // Windows-1252 slots are decoded and encoded again, since the block holds one encoding
            // only.
            converted[i] = Text(i).toUtf8();
            texts[i] = converted[i];
        }
    }
    Build(texts);
    m_utf8 = true;
}

void TW_Spell::Build(const std::array<QByteArrayView, Slots>& texts) {
    qsizetype total = 0;
    for (QByteArrayView text : texts) total += text.size();
    // All texts empty: the block is freed, as a null block means every text is empty.
    if (total == 0) {
        m_block.reset();
        return;
    }
    const std::uint8_t width = WidthFor(total);
    // Offsets first, then texts: "ab", "" and "cde" with the rest empty give total 5, width 1,
    // offsets 2, 2, 5, 5 and so on, then "abcde".
    std::unique_ptr<char[]> block(new char[Slots * width + static_cast<std::size_t>(total)]);
    char* out = block.get() + Slots * width;
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < Slots; ++i) {
        if (!texts[i].isEmpty()) {
            std::memcpy(out + at, texts[i].data(), static_cast<std::size_t>(texts[i].size()));
        }
        at += static_cast<std::uint32_t>(texts[i].size());
        PutOffset(block.get() + i * width, at, width);
    }
    m_block = std::move(block);
    m_width = width;
}

void TW_Spell::AssignWindows1252(const std::array<QByteArrayView, Slots>& fields) {
    m_schoolsPending = true;
    // The old list goes, so the next fetch splits the new schools text.
    if (m_extra) m_extra->schools.reset();
    Build(fields);
    m_utf8 = false;
}
