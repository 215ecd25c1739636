#pragma once

// One-line previews of a message: the label stored as a chat's "lastMessage", its reading
// back into a kind and a clean text for the chat row, the summary of an answered message,
// the searchable form of a label, and the voice-note label with its duration format.

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

// The kind of a preview; the views draw an icon per kind.
class TipoDeVistaPrevia {
public:
    enum Valor : uint8_t { texto, foto, video, notaDeVoz, archivo, sticker, encuesta, contacto, evento, ubicacion };

    constexpr TipoDeVistaPrevia(Valor v) : valor_(v) {}
    constexpr operator Valor() const { return valor_; }

    std::string_view nombre() const;
    // "TipoDeVistaPrevia." followed by the member name.
    QString toString() const;

private:
    Valor valor_;
};

struct ResumenDeMensaje {
    TipoDeVistaPrevia tipo = TipoDeVistaPrevia::texto;
    QString texto;

    // ResumenDeMensaje(TipoDeVistaPrevia.foto, "Foto")
    QString toString() const;
    friend bool operator==(const ResumenDeMensaje& a, const ResumenDeMensaje& b) {
        return a.tipo == b.tipo && a.texto == b.texto;
    }
};

// The preview label of a message map of any type.
QString etiquetaDeMensaje(const Json& message);
// Reads a stored label back into a kind and a text.
ResumenDeMensaje vistaPreviaDeEtiqueta(const QString& label);
// The summary of a message from its raw "type" and its text (for quoted replies).
ResumenDeMensaje vistaPreviaDeMensaje(const std::optional<QString>& type, const QString& text);
// The label itself for plain text, else the label, a line break and the summary's text.
QString textoBuscableDeEtiqueta(const QString& label);

// "🎤 Nota de voz (1:15)", or "🎤 Nota de voz" without a usable duration.
QString vistaPreviaDeNotaDeVoz(const Json* duration);
QString vistaPreviaDeNotaDeVoz(std::optional<double> seconds);
// m:ss, or h:mm:ss from one hour on; nothing for no number, a non-finite or non-positive one.
std::optional<QString> formatearDuracionDeAudio(const Json* value);
std::optional<QString> formatearDuracionDeAudio(double seconds);
// The rest after a leading 🎤, without leading blanks; nothing for any other text.
std::optional<QString> sinMarcaDeNotaDeVoz(const QString& text);

}  // namespace tolvan
