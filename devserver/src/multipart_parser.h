#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace tolvan::devserver {

// One part of a multipart/form-data body. `data` points into the body that was parsed, so
// the body must outlive the part (a 60 MB upload is never copied).
struct MultipartPart {
    QByteArray name;      // form field name
    QByteArray fileName;  // as the client sent it; never use it as a path
    bool hasFileName = false;
    QByteArray contentType;  // empty when the part declared none
    QByteArrayView data;
};

struct MultipartResult {
    std::vector<MultipartPart> parts;
    QString error;  // empty on success; a Spanish text for the client otherwise
    bool ok() const { return error.isEmpty(); }
    const MultipartPart* find(QByteArrayView name) const;
};

// The boundary of a "multipart/form-data; boundary=..." header (quoted or not), or
// nothing when the header is not multipart/form-data or has no usable boundary.
std::optional<QByteArray> multipartBoundary(QByteArrayView contentType);

// Splits a multipart body (RFC 7578 / RFC 2046, CRLF line ends). A preamble before the
// first delimiter and an epilogue after the closing one are ignored. A body without its
// closing delimiter, a part without a form-data name or with an oversized header block
// is an error.
MultipartResult parseMultipart(QByteArrayView body, QByteArrayView boundary);

}  // namespace tolvan::devserver
