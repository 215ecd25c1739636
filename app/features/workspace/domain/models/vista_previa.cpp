/*
 * Builds the one-line label of a message and reads such labels back into a kind and a display
 * text. The link between both directions is the label's opening mark, an emoji or a bracketed
 * word, so a mark changed in the writer must change in the reader too. Quoted replies skip the
 * label and go from the raw type through the kind's descriptor. The voice-note label and its
 * duration format are shared helpers that the label writer calls.
 */
#include "features/workspace/domain/models/vista_previa.h"

#include "features/workspace/domain/models/contacto_compartido.h"
#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "features/workspace/domain/models/ubicacion.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

namespace tolvan {
namespace {

// Indexed by the enum's numeric value in nombre(), so the order must follow Valor exactly.
constexpr std::array<std::string_view, 10> kTipos{"texto",   "foto",     "video",    "notaDeVoz", "archivo",
                                                  "sticker", "encuesta", "contacto", "evento",    "ubicacion"};

const QString& marcaDeVoz() {
    static const QString m = QStringLiteral("🎤");
    return m;
}

// The trimmed text, or the fallback when it is empty.
QString pieO(const QString& text, const QString& fallback) {
    const QString t = text.trimmed();
    return t.isEmpty() ? fallback : t;
}

QString sinPrefijo(const QString& text, const QString& prefijo) {
    return text.startsWith(prefijo) ? text.mid(prefijo.size()) : text;
}

// The text form of a map's key when the value is a map holding that key (not null).
std::optional<QString> deMapa(const Json& message, const char* clave, const char* interna) {
    // Nothing, rather than an empty text, tells the caller to fall back to the message's own text.
    const Json* mapa = campo(message, clave);
    if (!mapa || !mapa->is_object()) return std::nullopt;
    const Json* v = campo(*mapa, interna);
    if (!v || v->is_null()) return std::nullopt;
    return textoDeCualquierValor(v);
}

// A label that starts with an emoji: the rest, trimmed, or the fallback.
std::optional<ResumenDeMensaje> conEmoji(const QString& label, const char16_t* emoji, TipoDeVistaPrevia tipo,
                                         const char16_t* fallback) {
    const QString e = QString::fromUtf16(emoji);
    if (!label.startsWith(e)) return std::nullopt;
    // The size is in UTF-16 units, two for each of the emojis passed here, so the whole pair is
    // removed.
    return ResumenDeMensaje{tipo, pieO(label.mid(e.size()), QString::fromUtf16(fallback))};
}

// The extra unit in the length check leaves room for the closing bracket. "[Archivo: a.pdf]" with
// "[Archivo:" has 16 units, so 16 - 9 - 1 = 6 are taken and trimmed to "a.pdf". On failure the
// output is left untouched.
bool entre(const QString& label, const QString& inicio, QString* medio) {
    if (label.size() < inicio.size() + 1 || !label.startsWith(inicio) || !label.endsWith(QLatin1Char(']'))) {
        return false;
    }
    *medio = label.mid(inicio.size(), label.size() - inicio.size() - 1).trimmed();
    return true;
}

}  // namespace

std::string_view TipoDeVistaPrevia::nombre() const { return kTipos[valor_]; }

QString TipoDeVistaPrevia::toString() const {
    return QStringLiteral("TipoDeVistaPrevia.") + QString::fromLatin1(nombre().data(), nombre().size());
}

QString ResumenDeMensaje::toString() const {
    return QStringLiteral("ResumenDeMensaje(") + tipo.toString() + QStringLiteral(", \"") + texto +
           QStringLiteral("\")");
}

// Card labels prefer the record in the message and use its text only when the record lacks the
// field.
QString etiquetaDeMensaje(const Json& message) {
    const QString text = textoDeCualquierValor(campo(message, "text"));
    const Json* tipo = campo(message, "type");
    // A missing or non-string type becomes empty, matches no branch and ends as plain text.
    const std::string t = tipo && tipo->is_string() ? tipo->get<std::string>() : std::string();

    if (t == "image") {
        const QString pie = text.trimmed();
        // A text equal to the kind's default name counts as no caption, which avoids "[Imagen]
        // Foto".
        if (pie.isEmpty() || pie == QLatin1String("Foto")) return QStringLiteral("[Imagen]");
        return QStringLiteral("[Imagen] ") + pie;
    }
    if (t == "video") {
        const QString pie = text.trimmed();
        if (pie.isEmpty() || pie == QLatin1String("Video")) return QStringLiteral("[Video]");
        return QStringLiteral("[Video] ") + pie;
    }
    if (t == "audio") return vistaPreviaDeNotaDeVoz(campo(message, "duration"));
    if (t == "file") return QStringLiteral("[Archivo: ") + text + QLatin1Char(']');
    if (t == "sticker") return QStringLiteral("[Sticker]");
    if (t == "poll") return vistaPreviaDeEncuesta(deMapa(message, "poll", "question").value_or(text).trimmed());
    if (t == "contact") {
        if (auto nombre = deMapa(message, "contact", "name")) return vistaPreviaDeContacto(*nombre);
        return vistaPreviaDeContacto(sinPrefijo(text.trimmed(), QStringLiteral("Contacto:")));
    }
    if (t == "event") {
        if (auto titulo = deMapa(message, "event", "title")) {
            // The inner lookup can be dereferenced because deMapa gave a title, which needs
            // "event" to be an object.
            if (esTrue(campo(*campo(message, "event"), "cancelled"))) {
                return QStringLiteral("📅 Evento cancelado: ") + titulo->trimmed();
            }
            return vistaPreviaDeEvento(*titulo);
        }
        QString resto = sinPrefijo(text.trimmed(), QStringLiteral("Evento:"));
        // The fallback text carries more after the title: "Evento: Cena · lunes" keeps only "
        // Cena".
        const qsizetype corte = resto.indexOf(QStringLiteral(" · "));
        if (corte >= 0) resto.truncate(corte);
        return vistaPreviaDeEvento(resto);
    }
    if (t == "location") {
        const auto u = Ubicacion::deMensaje(message);
        // Only the address reaches the label; a point without one gives the bare location label,
        // not its coordinates.
        return vistaPreviaDeUbicacion(u ? u->address : std::nullopt);
    }
    return text;
}

// Tests the opening marks in turn on the trimmed label; the first that fits decides the kind, and
// an empty remainder takes the kind's name.
ResumenDeMensaje vistaPreviaDeEtiqueta(const QString& label) {
    const QString t = label.trimmed();
    if (t.startsWith(marcaDeVoz())) {
        return {TipoDeVistaPrevia::notaDeVoz,
                pieO(sinMarcaDeNotaDeVoz(t).value_or(QString()), QStringLiteral("Nota de voz"))};
    }
    if (auto r = conEmoji(t, u"📊", TipoDeVistaPrevia::encuesta, u"Encuesta")) return *r;
    if (auto r = conEmoji(t, u"👤", TipoDeVistaPrevia::contacto, u"Contacto")) return *r;
    if (auto r = conEmoji(t, u"📅", TipoDeVistaPrevia::evento, u"Evento")) return *r;
    if (auto r = conEmoji(t, u"📍", TipoDeVistaPrevia::ubicacion, u"Ubicación")) return *r;
    // Compared whole, so a text that merely begins with this mark stays plain text.
    if (t == QLatin1String("[Sticker]")) return {TipoDeVistaPrevia::sticker, QStringLiteral("Sticker")};
    static const QString kImagen = QStringLiteral("[Imagen]");
    static const QString kVideo = QStringLiteral("[Video]");
    if (t.startsWith(kImagen)) return {TipoDeVistaPrevia::foto, pieO(t.mid(kImagen.size()), QStringLiteral("Foto"))};
    if (t.startsWith(kVideo)) return {TipoDeVistaPrevia::video, pieO(t.mid(kVideo.size()), QStringLiteral("Video"))};
    QString medio;
    // A different form from "[Imagen] caption": the description is inside the brackets, and only
    // the screenshot one is shown; others become "Foto".
    if (entre(t, QStringLiteral("[Imagen: "), &medio)) {
        const QString captura = QStringLiteral("Captura de pantalla");
        return {TipoDeVistaPrevia::foto, medio == captura ? captura : QStringLiteral("Foto")};
    }
    if (entre(t, QStringLiteral("[Archivo:"), &medio)) {
        return {TipoDeVistaPrevia::archivo, medio.isEmpty() ? QStringLiteral("Archivo") : medio};
    }
    // Plain text goes back as it came, with its outer blanks.
    return {TipoDeVistaPrevia::texto, label};
}

ResumenDeMensaje vistaPreviaDeMensaje(const std::optional<QString>& type, const QString& text) {
    const QString t = text.trimmed();
    const DescriptorDeTipo* tipo = descriptorDeWire(type);
    // An unknown or absent type is summarised as plain text.
    if (!tipo || tipo->vistaPrevia == TipoDeVistaPrevia::texto) return {TipoDeVistaPrevia::texto, t};
    // Handled before the general case because a location's text ends in a map link that the
    // summary must leave out.
    if (tipo->tipo == MessageType::location) return {tipo->vistaPrevia, resumenDeTextoDeUbicacion(t)};
    // A sticker shows as its kind, whatever its text.
    if (t.isEmpty() || tipo->forma == DescriptorDeTipo::Forma::sticker)
        return {tipo->vistaPrevia, QStringView(tipo->nombreEnVistaPrevia).toString()};
    return {tipo->vistaPrevia, t};
}

// Lets a search find the words the row shows: "[Imagen]" becomes "[Imagen]", a line break and
// "Foto", so both match.
QString textoBuscableDeEtiqueta(const QString& label) {
    const ResumenDeMensaje r = vistaPreviaDeEtiqueta(label);
    if (r.tipo == TipoDeVistaPrevia::texto) return label;
    return label + QLatin1Char('\n') + r.texto;
}

std::optional<QString> formatearDuracionDeAudio(double seconds) {
    const auto total = redondear(seconds);
    // Checked after rounding, so a duration that rounds to 0 has no text.
    if (!total || *total <= 0) return std::nullopt;
    const int64_t s = *total % 60;
    // 75 gives 1:15. 3675 gives 1 hour, (3675 % 3600) / 60 = 1 minute and 15 seconds: 1:01:15.
    // Minutes are padded only when hours precede them.
    const int64_t horas = *total / 3600;
    const int64_t minutos = (*total % 3600) / 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (horas == 0) return QString::number(minutos) + QLatin1Char(':') + ss;
    return QString::number(horas) + QLatin1Char(':') + QStringLiteral("%1").arg(minutos, 2, 10, QLatin1Char('0')) +
           QLatin1Char(':') + ss;
}

std::optional<QString> formatearDuracionDeAudio(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number()) return formatearDuracionDeAudio(value->get<double>());
    // A duration may also arrive as text; one that does not read as a number gives nothing.
    if (value->is_string()) {
        const auto n = numeroDeTexto(textoDeUtf8(value->get_ref<const std::string&>()));
        if (n) return formatearDuracionDeAudio(*n);
    }
    return std::nullopt;
}

QString vistaPreviaDeNotaDeVoz(std::optional<double> seconds) {
    const auto d = seconds ? formatearDuracionDeAudio(*seconds) : std::nullopt;
    if (!d) return QStringLiteral("🎤 Nota de voz");
    return QStringLiteral("🎤 Nota de voz (") + *d + QLatin1Char(')');
}

QString vistaPreviaDeNotaDeVoz(const Json* duration) {
    const auto d = formatearDuracionDeAudio(duration);
    if (!d) return QStringLiteral("🎤 Nota de voz");
    return QStringLiteral("🎤 Nota de voz (") + *d + QLatin1Char(')');
}

// A lone 🎤 gives an empty text, while a text without the mark gives nothing, so callers can tell
// the two apart.
std::optional<QString> sinMarcaDeNotaDeVoz(const QString& text) {
    if (!text.startsWith(marcaDeVoz())) return std::nullopt;
    QString resto = text.mid(marcaDeVoz().size());
    qsizetype i = 0;
    while (i < resto.size() && resto.at(i).isSpace()) ++i;
    return resto.mid(i);
}

}  // namespace tolvan
