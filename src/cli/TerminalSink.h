// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIODevice>

class QTextStream;

// Standard output or standard error as tw-library writes to it. Every byte
// goes straight to the descriptor, so a write that fails (a redirect onto a
// full disk) is kept to be reported instead of being lost in a stdio buffer.
// Text meant for a person passes through the terminal's escaping on its way:
// a control character other than a line end, or a bidi control, shows
// as its escape whatever message carried it, so no file, server or printer
// answer can move the cursor or reorder what the terminal shows. Data meant
// for programs (JSON, CSV) is written exact inside an ExactSection.
class TerminalSink : public QIODevice {
public:
    explicit TerminalSink(int fd);
    ~TerminalSink() override;

    // The errno of the first write that failed; 0 while none has.
    int Error() const { return m_error; }

    // Within its life, what the stream writes passes unchanged; what was
    // written before it is escaped first. Does nothing on a stream over
    // another device.
    class ExactSection {
    public:
        explicit ExactSection(QTextStream& stream);
        ~ExactSection();
        ExactSection(const ExactSection&) = delete;
        ExactSection& operator=(const ExactSection&) = delete;

    private:
        QTextStream& m_stream;
        TerminalSink* m_sink;
        bool m_wasExact = false;
    };

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool WriteAll(const char* data, qint64 size);

    int m_fd;
    bool m_exact = false;
    int m_error = 0;
    // The start of a character whose rest comes with the next write.
    QByteArray m_partial;
};
