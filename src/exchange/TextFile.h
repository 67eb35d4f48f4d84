// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <ctime>
#include <memory>
#include <vector>

// A text file opened for reading one line at a time. Bytes are Windows-1252;
// a line ends at LF, and CRs right before that LF (or before the end of the
// file) belong to the line end, so CR LF, CR CR LF and a file cut between CR
// and LF all end a line cleanly. A CR inside a line is ordinary text. The file
// is read in blocks, never whole, and no line may grow past a fixed limit.
class TextFile {
public:
    // Bytes asked of the system per read.
    static constexpr qsizetype DefaultBlockSize = qsizetype(1) << 18;
    // The longest line accepted: past it a file is refused, not read on, so
    // neither a file without line ends nor an endless device can exhaust memory.
    static constexpr qsizetype DefaultMaxLineLength = qsizetype(64) << 20;

    // Tests and the fuzzer shrink both limits to reach refills and refusals
    // with small inputs; files opened afterwards use them.
    static void SetLimits(qsizetype blockSize, qsizetype maxLineLength);

    // Throws TW_Error when the path cannot be opened: file not found,
    // permission denied, or not a regular file (a folder, FIFO, socket or
    // device is refused at once, before anything could wait on it).
    static std::unique_ptr<TextFile> OpenTextFile(const QString& path);

    bool AtEndOfStream();
    // Throws TW_Error "Input past end of file" when no line is left, and
    // "Out of string space" for a line longer than the limit.
    QString ReadLine();
    // The next line's undecoded bytes, valid until the next read.
    QByteArrayView ReadLineBytes();
    // Lines read so far; the number of the line ReadLine last returned.
    qint64 Line() const { return m_line; }
    // Bytes the file holds beyond what has been handed out as lines, as the
    // file's size tells; 0 when the size is unknown.
    qint64 RemainingBytes() const;
    // Throws TW_Error when the file's size or modification time is no longer
    // what it was at the open: lines read while another program rewrote the
    // file can mix its old and new text.
    void ConfirmUnchanged() const;

private:
    TextFile(std::unique_ptr<QFile> file, QString path, qint64 size, const timespec& modified);
    bool Fill();
    [[noreturn]] void LineTooLong() const;

    std::unique_ptr<QFile> m_file;
    QString m_path;
    std::vector<char> m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    bool m_eof = false;
    qint64 m_line = 0;
    qint64 m_consumed = 0;  // file bytes before m_begin
    qint64 m_size = 0;
    timespec m_modified{};
    qsizetype m_blockSize;
    qsizetype m_maxLineLength;
};
