// A minimal reader of zip archives, enough for the office formats: the central directory, and the
// entries stored or deflated. Zip64, encrypted entries and other methods are refused.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace velmora::fulltext
{

class ZipReader
{
public:
    struct Entry {
        QString name;
        quint16 method = 0; // 0 stored, 8 deflated
        quint16 flags = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localHeaderOffset = 0;
    };

    // Opens the archive and reads its central directory; false when it is not a zip we can read.
    bool open(const QString &path);
    const QList<Entry> &entries() const { return entries_; }
    const Entry *find(const QString &name) const;

    // The uncompressed bytes of an entry, checked against its CRC; false on any fault or when the
    // entry is larger than `limit` bytes.
    bool read(const Entry &entry, QByteArray &out, qint64 limit);

    // True when the first bytes of a file are a zip's local header.
    static bool looksLikeZip(const QByteArray &head);

private:
    QFile file_;
    QList<Entry> entries_;
};

} // namespace velmora::fulltext
