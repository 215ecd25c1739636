#pragma once

// Why sending a message failed: the technical failure (code, short text, detail) that the
// uploader and the send queue record in the message map, and the cause as the user
// understands it with the one sentence shown for a failed message.

#include "core/json.h"
#include "core/texto_de_tamano.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvan {

// Failure codes of sends and uploads. The wire value is `valor()`; `reintentable()` says
// whether the user's retry sends the message again.
class CodigoDeFallo {
public:
    enum Valor : uint8_t {
        muyGrande,
        sinConexion,
        seCorto,
        sinAvance,
        sesionVencida,
        sinPermiso,
        servidor,
        rechazado,
        sinConfirmar,
        interrumpido,
        cancelado,
        sinFuente,
        desconocido,
    };
    static constexpr int kCantidad = 13;

    constexpr CodigoDeFallo(Valor v) : valor_(v) {}
    constexpr operator Valor() const { return valor_; }
    constexpr int index() const { return valor_; }

    std::string_view valor() const;
    bool reintentable() const;
    std::string_view nombre() const;
    // "CodigoDeFallo." followed by the member name, for logs.
    QString toString() const;

    // None for none; the member whose wire value equals the text exactly; desconocido for
    // any other text.
    static std::optional<CodigoDeFallo> desde(std::optional<std::string_view> text);

private:
    Valor valor_;
};

// The cause of a failure as the user understands it, stored by member name under
// "falloCausa".
class CausaDeFallo {
public:
    enum Valor : uint8_t {
        sinInternet,
        sinServidor,
        textoMuyLargo,
        yaNoEsMiembro,
        bloqueo,
        archivo,
        rechazado,
        desconocido,
    };
    static constexpr int kCantidad = 8;

    constexpr CausaDeFallo(Valor v) : valor_(v) {}
    constexpr operator Valor() const { return valor_; }
    constexpr int index() const { return valor_; }

    std::string_view nombre() const;
    QString toString() const;
    // The member with that name, or none.
    static std::optional<CausaDeFallo> porNombre(std::string_view name);

private:
    Valor valor_;
};

// The technical failure of a send, kept in the message map under "falloCodigo",
// "falloTexto" and "falloDetalle".
class FalloDeEnvio {
public:
    FalloDeEnvio(CodigoDeFallo codigo, QString texto, std::optional<QString> detalle = std::nullopt)
        : codigo_(codigo), texto_(std::move(texto)), detalle_(std::move(detalle)) {}

    CodigoDeFallo codigo() const { return codigo_; }
    const QString& texto() const { return texto_; }
    const std::optional<QString>& detalle() const { return detalle_; }

    // Writes "falloCodigo" and "falloTexto"; "falloDetalle" when there is a detail, else
    // removes that key.
    void anotarEn(Json& message) const;
    // Removes the three keys.
    static void borrarDe(Json& message);

    // The failure of a file over the server's limit of `limite` bytes, optionally saying
    // how large the file was.
    static FalloDeEnvio muyGrande(int64_t limite, std::optional<int64_t> tamano = std::nullopt);

    // The standard failures whose texts every producer shares.
    static FalloDeEnvio cancelado();
    static FalloDeEnvio sinConexion();
    static FalloDeEnvio sesionVencida();
    static FalloDeEnvio sinConfirmar();
    static FalloDeEnvio interrumpido();
    static FalloDeEnvio sinFuente();

    friend bool operator==(const FalloDeEnvio&, const FalloDeEnvio&) = default;

private:
    CodigoDeFallo codigo_;
    QString texto_;
    std::optional<QString> detalle_;
};

// The cause derived from a code (none allowed) and, for rechazado, the failure's text.
CausaDeFallo causaDeCodigo(std::optional<CodigoDeFallo> codigo, const std::optional<QString>& texto);
// Classifies a server's rejection text.
CausaDeFallo causaDeMotivoDelServer(const std::optional<QString>& text);
// The cause of a failed message map.
CausaDeFallo causaDeFalloDe(const Json& message);
// The sentence shown for a failure of that cause; the reason is used only when not blank.
QString fraseDeFallo(CausaDeFallo causa, const std::optional<QString>& motivo = std::nullopt);
// The sentence for a failed message map.
QString fraseDeFalloDe(const Json& message);
// Writes "falloCausa" and the trimmed "falloMotivo" (removed when none or blank).
void anotarCausa(Json& message, CausaDeFallo causa, const std::optional<QString>& motivo = std::nullopt);
// Removes "falloCausa" and "falloMotivo".
void borrarCausa(Json& message);

}  // namespace tolvan
