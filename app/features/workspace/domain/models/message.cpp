/*
 * Reads a chat message from a JSON map, writes it back to one, and holds its less common parts in
 * a block shared between copies. fromMap fills one Message in three stages: plain fields, then
 * reactions and mentions, then attached parts. A send failure or attached part that cannot be read
 * is left absent, while a map nested too deeply throws out of fromMap. respaldo fills a smaller
 * set of fields and accepts fewer forms of each value. The setters of the shared parts never alter
 * a block in place; they install a new one.
 */
#include "features/workspace/domain/models/message.h"

#include "features/workspace/domain/models/text_helpers.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

namespace tolvan {
namespace {

// MessageStatus::name() indexes this table with the status value, so its order must follow the
// enum. These are also the texts that toMap writes and fromWire compares.
constexpr std::array<std::string_view, MessageStatus::kCantidad> kEstados{"pending", "sent", "delivered", "read",
                                                                         "failed"};

std::optional<QString> saneadoONull(std::optional<QString> text) {
    if (!text) return std::nullopt;
    return sanearUtf16(*text);
}

// _lado: a finite number rounded to the nearest integer when that is above 0.
std::optional<int64_t> lado(const Json* value) {
    const auto n = numeroFinito(value);
    if (!n) return std::nullopt;
    const auto r = redondear(*n);
    // 0.4 rounds to 0 and is dropped, while 0.5 rounds to 1 and is kept.
    if (!r || *r <= 0) return std::nullopt;
    return r;
}

// A copy of a map value, or null when the value is not a map. Throws when the map is
// nested too deeply to be copied safely.
JsonCompartido copiaDeMapa(const Json* value, const char* clave) {
    if (!value || !value->is_object()) return nullptr;
    // Depth is measured before copying because the copy itself recurses once per level and could
    // exhaust the stack. leerCampos calls this outside oNull, so the error ends the whole reading.
    if (anidamientoMayorQue(*value, kAnidamientoMaximo)) {
        throw ErrorDeLectura(std::string("mensaje: \"") + clave + "\" está anidado demasiado hondo");
    }
    return std::make_shared<const Json>(*value);
}

// _oNull: runs a reader of an optional part; any failure inside gives absent.
template <typename F>
auto oNull(F&& builder) -> decltype(builder()) {
    // The builder must return an optional, since absent is std::nullopt. Only exceptions derived
    // from std::exception are absorbed; others pass through.
    try {
        return builder();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<FalloDeEnvio> falloDe(const Json& map) {
    const Json* codigo = campo(map, "falloCodigo");
    const Json* texto = campo(map, "falloTexto");
    const Json* detalle = campo(map, "falloDetalle");
    const auto presente = [](const Json* v) { return v && !v->is_null(); };
    const auto mala = [&](const Json* v) { return presente(v) && !v->is_string(); };
    // One mistyped key discards the whole failure, not just that key. A null is not mistyped: it
    // counts as absent.
    if (mala(codigo) || mala(texto) || mala(detalle)) return std::nullopt;

    const auto cod = CodigoDeFallo::desde(
        presente(codigo) ? std::optional<std::string_view>(codigo->get_ref<const std::string&>()) : std::nullopt);
    // Without a code there is no failure to show, even when a text or a detail came along.
    if (!cod) return std::nullopt;
    // The default stands in for a missing or null text; an empty one is kept as it is. The
    // dereference holds because another kind has already returned above.
    QString t = presente(texto) ? *soloTexto(texto) : QStringLiteral("No se pudo enviar");
    return FalloDeEnvio(*cod, sanearUtf16(t), saneadoONull(soloTexto(detalle)));
}

// Gives reactionsList something lasting to refer to when a message has no reactions.
const Json& listaVacia() {
    static const Json vacia = Json::array();
    return vacia;
}

// The view points into the JSON string without copying it, so it is valid only while that value
// lives unchanged.
std::optional<std::string_view> vistaDeTexto(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    return std::string_view(value->get_ref<const std::string&>());
}

}  // namespace

std::string_view MessageType::name() const { return descriptorDe(*this).wire; }

QString MessageType::toString() const {
    return QStringLiteral("MessageType.") + QString::fromLatin1(name().data(), name().size());
}

MessageType MessageType::fromString(std::optional<std::string_view> text) {
    // Both a missing text and one that no descriptor matches end up as `user`.
    const DescriptorDeTipo* tipo = text ? descriptorDeWire(*text) : nullptr;
    return tipo ? tipo->tipo : MessageType(user);
}

// The temporary UTF-8 string lives until the end of this expression, which is long enough for the
// view passed to the other overload.
MessageType MessageType::fromString(const QString& text) { return fromString(std::string_view(text.toStdString())); }

std::string_view MessageStatus::name() const { return kEstados[valor_]; }

QString MessageStatus::toString() const {
    return QStringLiteral("MessageStatus.") + QString::fromLatin1(name().data(), name().size());
}

MessageStatus MessageStatus::fromWire(std::string_view text) {
    if (text == "pending") return pending;
    if (text == "delivered") return delivered;
    if (text == "read") return read;
    if (text == "failed") return failed;
    // Covers "sent" itself and any text not listed above, so an unknown status is not an error.
    return sent;
}

namespace {

// The plain fields: texts, numbers, flags, the status and the send failure.
void leerCampos(Message& m, const Json& map) {
    // Identifiers, the media URL and the reaction are kept as read, while the other texts are
    // mended with sanearUtf16. textoOValor also takes numbers, so an id of 7 becomes "7".
    m.id = textoOValor(campo(map, "id")).value_or(QString());
    m.sender = sanearUtf16(textoOValor(campo(map, "sender")).value_or(QString()));
    m.text = sanearUtf16(textoOValor(campo(map, "text")).value_or(QString()));
    m.time = sanearUtf16(textoOValor(campo(map, "time")).value_or(QString()));
    m.senderId = textoOValor(campo(map, "senderId"));
    m.mediaUrl = textoOValor(campo(map, "mediaUrl"));
    m.myReaction = textoOValor(campo(map, "myReaction"));
    m.senderUsername = saneadoONull(textoOValor(campo(map, "senderUsername")));
    m.size = saneadoONull(textoOValor(campo(map, "size")));

    const auto tipo = textoOValor(campo(map, "type"));
    m.type = tipo ? MessageType::fromString(*tipo) : MessageType(MessageType::user);

    // Numbers and numeric texts are both accepted and rounded: 1500.5 and "1500.5" give 1501.
    m.createdAtMs = enteroLeniente(campo(map, "createdAtMs"));
    m.duration = enteroLeniente(campo(map, "duration"));
    m.uploadProgress = numeroFinito(campo(map, "uploadProgress"));

    const auto ancho = lado(campo(map, "width"));
    const auto alto = lado(campo(map, "height"));
    // Width and height are taken as a pair. A width of 640 with a height of 0 leaves both unset,
    // so this reader never sets one without the other.
    if (ancho && alto) {
        m.width = ancho;
        m.height = alto;
    }

    m.isMe = boolLeniente(campo(map, "isMe"));
    m.isExternal = boolLeniente(campo(map, "isExternal"));
    m.deleted = boolLeniente(campo(map, "deleted"));
    m.edited = boolLeniente(campo(map, "edited"));
    m.forwarded = boolLeniente(campo(map, "forwarded"));
    m.starred = boolLeniente(campo(map, "starred"));
    m.isMilestone = boolLeniente(campo(map, "isMilestone"));
    m.milestoneClosed = boolLeniente(campo(map, "milestoneClosed"));

    // Only a JSON binary value is accepted. The bytes are copied with their explicit length, so
    // zeros inside them survive and the message does not depend on `map` afterwards.
    if (const Json* b = campo(map, "bytes"); b && b->is_binary()) {
        const auto& bin = b->get_binary();
        m.bytes = QByteArray(reinterpret_cast<const char*>(bin.data()), static_cast<qsizetype>(bin.size()));
    }
    m.milestoneEstado = copiaDeMapa(campo(map, "milestoneEstado"), "milestoneEstado");
    m.replyTo = copiaDeMapa(campo(map, "replyTo"), "replyTo");

    // A missing or null status leaves the field unset, which differs from `sent`. A list or a map
    // has no text form and becomes `sent`.
    if (const Json* s = campo(map, "status"); s && !s->is_null()) {
        const auto t = textoOValor(s);
        m.status = t ? MessageStatus::fromWire(t->toStdString()) : MessageStatus(MessageStatus::sent);
    }

    m.setFallo(oNull([&] { return falloDe(map); }));
}

// Reactions (each bounded in depth) and mentions.
void leerReaccionesYMenciones(Message& m, const Json& map) {
    if (const Json* r = campo(map, "reactions"); r && r->is_array()) {
        // Collected in a separate list because entries that are not maps are skipped: [3, {}]
        // keeps one entry. If none remains, m.reactions stays null instead of pointing to an empty
        // list.
        auto lista = std::make_shared<Json>(Json::array());
        for (const Json& entry : *r) {
            if (!entry.is_object()) continue;
            // Checked before push_back, which copies the entry recursively. One entry that is too
            // deep abandons the whole message, unlike an entry of another kind, which is just
            // skipped.
            if (anidamientoMayorQue(entry, kAnidamientoMaximo)) {
                throw ErrorDeLectura("mensaje: una reacción está anidada demasiado hondo");
            }
            lista->push_back(entry);
        }
        if (!lista->empty()) m.reactions = std::move(lista);
    }

    if (const Json* men = campo(map, "mentions"); men && men->is_array()) {
        // No entry is filtered out, so the count matches the incoming list: 7 becomes "7" and a
        // null becomes an empty text.
        for (const Json& entry : *men) m.mentions.append(textoDeCualquierValor(&entry));
    }
}

// The attached parts, each under its own guard so that one bad part is dropped alone.
void leerPartes(Message& m, const Json& map) {
    m.setPoll(oNull([&]() -> std::optional<Encuesta> {
        const Json* p = campo(map, "poll");
        if (!p || !p->is_object()) return std::nullopt;
        return Encuesta::fromMap(*p);
    }));
    m.setContact(oNull([&]() -> std::optional<ContactoCompartido> {
        const Json* c = campo(map, "contact");
        if (!c || !c->is_object()) return std::nullopt;
        return ContactoCompartido::fromMap(*c);
    }));
    m.setEvent(oNull([&]() -> std::optional<Evento> {
        // A map under "event" takes precedence over the text. If reading that map throws, oNull
        // leaves the event absent; the text is not tried after it.
        if (const Json* e = campo(map, "event"); e && e->is_object()) return Evento::fromMap(*e);
        if (esTexto(campo(map, "type"), "event")) return Evento::desdeTextoDeRespaldo(textoOValor(campo(map, "text")));
        return std::nullopt;
    }));
    m.setLocation(oNull([&]() -> std::optional<Ubicacion> {
        // Follows the same order as the event: the map first, and the message text only when there
        // is no map and the type is "location".
        if (const Json* l = campo(map, "location"); l && l->is_object()) return Ubicacion::fromMap(*l);
        if (esTexto(campo(map, "type"), "location")) return Ubicacion::desdeTexto(textoOValor(campo(map, "text")));
        return std::nullopt;
    }));
    // One mistyped column spoils the whole list, never the message.
    try {
        m.tareasCreadas = TareaCreada::deMensaje(map);
    } catch (const std::exception&) {
        m.tareasCreadas.clear();
    }
}

}  // namespace

// An ErrorDeLectura from the depth checks in the first two stages leaves this method, so the
// caller never receives a half-filled message.
Message Message::fromMap(const Json& map) {
    Message m;
    leerCampos(m, map);
    leerReaccionesYMenciones(m, map);
    leerPartes(m, map);
    return m;
}

// Texts are taken only from JSON strings, so a numeric id of 7 gives an empty id here although
// fromMap gives "7". No nested map is read or copied, so deep nesting does not make this reader
// throw.
Message Message::respaldo(const Json& map) {
    Message m;
    m.id = soloTexto(campo(map, "id")).value_or(QString());
    m.sender = sanearUtf16(soloTexto(campo(map, "sender")).value_or(QString()));
    m.type = MessageType::fromString(vistaDeTexto(campo(map, "type")));
    m.time = sanearUtf16(soloTexto(campo(map, "time")).value_or(QString()));
    // Cuts the fraction where fromMap rounds: 1500.9 gives 1500 here and 1501 there. A numeric
    // text is ignored.
    if (const auto n = numeroFinito(campo(map, "createdAtMs"))) m.createdAtMs = truncar(*n);
    if (const Json* me = campo(map, "isMe"); me && me->is_boolean()) m.isMe = me->get<bool>();
    m.mediaUrl = soloTexto(campo(map, "mediaUrl"));
    return m;
}

// The id, sender, text, type and time are written even when empty. An optional field gets its key
// only when it has a value, so a false flag is written and an unset one is not.
Json Message::toMap() const {
    Json m = Json::object();
    m["id"] = utf8DeTexto(id);
    m["sender"] = utf8DeTexto(sender);
    m["text"] = utf8DeTexto(text);
    m["type"] = std::string(type.name());
    m["time"] = utf8DeTexto(time);
    if (createdAtMs) m["createdAtMs"] = *createdAtMs;
    if (isMe) m["isMe"] = *isMe;
    if (senderId) m["senderId"] = utf8DeTexto(*senderId);
    if (senderUsername) m["senderUsername"] = utf8DeTexto(*senderUsername);
    if (isExternal) m["isExternal"] = *isExternal;
    // Kept as a JSON binary, the one form that leerCampos reads back into bytes.
    if (bytes) m["bytes"] = Json::binary(std::vector<std::uint8_t>(bytes->cbegin(), bytes->cend()));
    if (mediaUrl) m["mediaUrl"] = utf8DeTexto(*mediaUrl);
    if (uploadProgress) m["uploadProgress"] = *uploadProgress;
    if (duration) m["duration"] = *duration;
    if (size) m["size"] = utf8DeTexto(*size);
    if (width) m["width"] = *width;
    if (height) m["height"] = *height;
    if (deleted) m["deleted"] = *deleted;
    if (edited) m["edited"] = *edited;
    if (forwarded) m["forwarded"] = *forwarded;
    if (starred) m["starred"] = *starred;
    if (isMilestone) m["isMilestone"] = *isMilestone;
    if (milestoneClosed) m["milestoneClosed"] = *milestoneClosed;
    if (milestoneEstado) m["milestoneEstado"] = *milestoneEstado;
    if (status) m["status"] = std::string(status->name());
    // The code and the text are written together, because falloDe needs the code to rebuild a
    // failure; the detail is added only if there is one.
    if (const auto& f = fallo()) {
        m["falloCodigo"] = std::string(f->codigo().valor());
        m["falloTexto"] = utf8DeTexto(f->texto());
        if (f->detalle()) m["falloDetalle"] = utf8DeTexto(*f->detalle());
    }
    if (reactions && !reactions->empty()) m["reactions"] = *reactions;
    if (myReaction) m["myReaction"] = utf8DeTexto(*myReaction);
    if (replyTo) m["replyTo"] = *replyTo;
    if (!mentions.isEmpty()) {
        Json lista = Json::array();
        for (const auto& id : mentions) lista.push_back(utf8DeTexto(id));
        m["mentions"] = std::move(lista);
    }
    const Extras& e = extras();
    if (e.poll) m["poll"] = e.poll->toMap();
    if (e.contact) m["contact"] = e.contact->toMap();
    // An event marked deRespaldo, or a location marked deTexto, gets no map of its own; the type
    // and text written above are what fromMap can derive it from.
    if (e.event && !e.event->deRespaldo) m["event"] = e.event->toMap();
    if (e.location && !e.location->deTexto) m["location"] = e.location->aPayload();
    return m;
}

const Message::Extras& Message::extras() const {
    // A single empty block stands for all messages without parts, so the accessors can return
    // references without testing extras_.
    static const Extras ninguna;
    return extras_ ? *extras_ : ninguna;
}

void Message::ponerExtras(Extras nuevas) {
    // When the last part is removed the block goes too, so a null extras_ means that no part is
    // set.
    const bool alguna = nuevas.fallo || nuevas.poll || nuevas.contact || nuevas.event || nuevas.location;
    extras_ = alguna ? std::make_shared<const Extras>(std::move(nuevas)) : nullptr;
}

// The references from these five accessors may point into the shared block. A setter on this
// message can release that block, so do not hold them across one.
const std::optional<FalloDeEnvio>& Message::fallo() const { return extras().fallo; }
const std::optional<Encuesta>& Message::poll() const { return extras().poll; }
const std::optional<ContactoCompartido>& Message::contact() const { return extras().contact; }
const std::optional<Evento>& Message::event() const { return extras().event; }
const std::optional<Ubicacion>& Message::location() const { return extras().location; }

// A copy of the message may share the block: the part goes into a copy of it. A message
// without parts stays without a block when given none.
template <typename T>
void Message::ponerParte(std::optional<T> Extras::*parte, std::optional<T> valor) {
    if (!valor && !extras_) return;
    Extras e = extras();
    // The member pointer selects which part to replace, letting the five setters share these
    // steps; the other parts carry over unchanged.
    e.*parte = std::move(valor);
    ponerExtras(std::move(e));
}

void Message::setFallo(std::optional<FalloDeEnvio> valor) { ponerParte(&Extras::fallo, std::move(valor)); }
void Message::setPoll(std::optional<Encuesta> valor) { ponerParte(&Extras::poll, std::move(valor)); }
void Message::setContact(std::optional<ContactoCompartido> valor) { ponerParte(&Extras::contact, std::move(valor)); }
void Message::setEvent(std::optional<Evento> valor) { ponerParte(&Extras::event, std::move(valor)); }
void Message::setLocation(std::optional<Ubicacion> valor) { ponerParte(&Extras::location, std::move(valor)); }

const Json& Message::reactionsList() const { return reactions ? *reactions : listaVacia(); }

std::optional<QString> Message::pieDeFoto() const {
    if (type != MessageType::image) return std::nullopt;
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("Foto") || t.startsWith(QLatin1String("Foto: "))) return std::nullopt;
    return t;
}

std::optional<QString> Message::pieDeVideo() const {
    if (type != MessageType::video) return std::nullopt;
    const QString t = text.trimmed();
    // Only the bare word "Video" is treated as no caption; any other text that is not blank is
    // returned trimmed.
    if (t.isEmpty() || t == QLatin1String("Video")) return std::nullopt;
    return t;
}

}  // namespace tolvan
