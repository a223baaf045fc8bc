#pragma once

#include <QByteArray>
#include <QString>

namespace zedur_upload {

// One answer of the file service: the JSON envelope {"code", "msg", "data"}. Everything the
// service sends is checked here before the transfer acts on it.
struct UploadReply
{
    enum Kind { Authorisation, Check, Data, Meta };

    // Parses body as an answer of the given step; valid is false for anything malformed
    // (no JSON object, a missing or out-of-range field, a ticket that cannot travel as a header).
    static UploadReply parse(Kind kind, const QByteArray &body);

    bool valid = false;
    int code = -1;          // 0: the step succeeded
    QString msg;
    QByteArray ticket;      // Authorisation, Data: the one-use ticket for the next data request
    bool exists = false;    // Check: the service already holds the whole file
    qint64 offset = 0;      // Check: bytes held of a partial upload; Data: bytes held after the chunk
    qint64 size = -1;       // Meta: the stored file's size
    QByteArray md5;         // Meta: its MD5, lower-case hex
};

// The head of an HTTP/1.1 answer from the data endpoint.
struct HttpHead
{
    int status = 0;
    qint64 contentLength = 0;
    bool close = false; // the server ends the connection after this answer
};

// 0: the head is not complete yet; -1: malformed (no status line, no or a bad Content-Length,
// a chunked body, a head over 16 KiB); else the head's length including its blank line.
int parseHttpHead(const QByteArray &buffer, HttpHead *head);

// A ticket is 8 to 128 characters of [A-Za-z0-9_-]: nothing that could end a header line.
bool isValidTicket(const QByteArray &ticket);

} // namespace zedur_upload
