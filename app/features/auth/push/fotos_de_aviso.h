#pragma once

#include <QString>

#include <optional>

namespace tolvan {

// Naming and address rules of the small disk cache of sender photos that phone
// notifications show. Photos are only ever fetched from the API server's uploads.
class FotosDeAviso {
public:
    // The user id with every character outside A–Z, a–z, 0–9 and "_" made "_", cut to 64.
    static QString nombreSeguro(const QString& userId);
    // FNV-1a 32-bit of the photo path over UTF-16 units, 8 lowercase hex digits.
    static QString huella(const QString& photoPath);
    // "<safe name>-<fingerprint>.png" and the failure marker "….sin".
    static QString archivoDeFoto(const QString& userId, const QString& photoPath);
    static QString marcaDeFallo(const QString& userId, const QString& photoPath);
    // The address to download a photo path from, or none when it is not an upload of the
    // API server (or holds "..").
    static std::optional<QString> urlDeFoto(const QString& photoPath);
};

}  // namespace tolvan
