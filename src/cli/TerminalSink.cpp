// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalSink.h"

#include "cli/TerminalText.h"

#include <QTextStream>

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Bytes of the UTF-8 sequence a lead byte starts, 1 for any other byte.
int SequenceLength(unsigned char lead) {
    // 0x80–0xC1 and 0xF5–0xFF start no valid sequence; they count as one byte and are never held
    // back.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

TerminalSink::TerminalSink(int fd) : m_fd(fd) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

TerminalSink::~TerminalSink() {
    // Bytes still held at the end are written raw, since no further write can complete them.
    if (!m_partial.isEmpty()) WriteAll(m_partial.constData(), m_partial.size());
}

qint64 TerminalSink::readData(char*, qint64) { return -1; }

qint64 TerminalSink::writeData(const char* data, qint64 size) {
    // After the first failure every write fails at once, leaving the recorded errno as it was.
    if (m_error != 0) return -1;
    if (m_exact) {
        // Entering exact mode sends any held partial bytes first, unescaped, ahead of the new
        // data.
        const QByteArray partial = std::exchange(m_partial, QByteArray());
        return WriteAll(partial.constData(), partial.size()) && WriteAll(data, size) ? size : -1;
    }
    QByteArray text = m_partial;
    text.append(data, size);
    m_partial.clear();
    // A character cut by the write's end waits for its rest, so that it is
    // judged whole.
    qsizetype whole = text.size();
    // Looking back at most three bytes from the end, continuation bytes are skipped to find the
    // lead byte. If its sequence needs more bytes than are present, they are held. A write ending
    // in E2 82 holds those two bytes.
    for (qsizetype back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text.at(text.size() - back));
        if ((byte & 0xC0) == 0x80) continue;
        if (SequenceLength(byte) > back) whole = text.size() - back;
        break;
    }
    m_partial = text.sliced(whole);
    text.truncate(whole);
    const QByteArray shown = TerminalText::EscapeControls(QString::fromUtf8(text)).toUtf8();
    // The caller's size is returned, not the escaped length, since QIODevice counts the bytes it
    // handed over.
    return WriteAll(shown.constData(), shown.size()) ? size : -1;
}

bool TerminalSink::WriteAll(const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(size));
        if (written < 0) {
            // An interrupted write is retried, and a short write continues from where it stopped.
            if (errno == EINTR) continue;
            m_error = errno;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

TerminalSink::ExactSection::ExactSection(QTextStream& stream)
    : m_stream(stream), m_sink(dynamic_cast<TerminalSink*>(stream.device())) {
    if (m_sink == nullptr) return;
    // Flushing before switching sends earlier text through the escaping path.
    m_stream.flush();
    m_wasExact = m_sink->m_exact;
    m_sink->m_exact = true;
}

TerminalSink::ExactSection::~ExactSection() {
    if (m_sink == nullptr) return;
    m_stream.flush();
    // The previous mode is restored rather than cleared, so a section nested in another keeps the
    // outer one exact.
    m_sink->m_exact = m_wasExact;
}
