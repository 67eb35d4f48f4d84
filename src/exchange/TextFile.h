#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

// A text file opened for reading one line at a time. Bytes are Windows-1252;
// CR LF or a bare LF ends a line, a bare CR is ordinary text, and the last line
// needs no terminator. The file is read in blocks, never whole.
class TextFile {
public:
    // Throws TW_Error (file not found, or the system's reason) when the file
    // cannot be opened.
    static std::unique_ptr<TextFile> OpenTextFile(const QString& path);

    bool AtEndOfStream();
    // Throws TW_Error "Input past end of file" when no line is left.
    QString ReadLine();
    // The next line's undecoded bytes, valid until the next read.
    QByteArrayView ReadLineBytes();
    // Lines read so far; the number of the line ReadLine last returned.
    qint64 Line() const { return m_line; }

private:
    explicit TextFile(std::unique_ptr<QFile> file);
    bool fill();

    std::unique_ptr<QFile> m_file;
    std::vector<char> m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    bool m_eof = false;
    qint64 m_line = 0;
};
