#pragma once

// The typed view of one message map: built on demand by Message::fromMap (the chat feed
// builds one per bubble it draws), turned back into a map by Message::toMap, with the
// minimal Message::respaldo for a map that the full reader refused.
//
// The reader is lenient: every key is read by its own rule, and each attached part (poll,
// contact, event, location, send failure) under its own guard, so that one bad part is
// dropped alone. The reader never changes the map it reads.

#include "core/json.h"
#include "features/workspace/domain/models/contacto_compartido.h"
#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/tarea_creada.h"
#include "features/workspace/domain/models/ubicacion.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tolvan {

// The kind of a message; its wire value is the member name.
class MessageType {
public:
    enum Valor : uint8_t { user, system, image, video, audio, file, sticker, poll, contact, event, location };
    static constexpr int kCantidad = 11;

    constexpr MessageType(Valor v) : valor_(v) {}
    constexpr operator Valor() const { return valor_; }
    constexpr int index() const { return valor_; }

    std::string_view name() const;
    // "MessageType." followed by the member name, for logs.
    QString toString() const;

    // The member whose wire value equals the text exactly; user for anything else.
    static MessageType fromString(std::optional<std::string_view> text);
    static MessageType fromString(const QString& text);

private:
    Valor valor_;
};

// The delivery state of a message, in order of progress; its wire value is the member name.
class MessageStatus {
public:
    enum Valor : uint8_t { pending, sent, delivered, read, failed };
    static constexpr int kCantidad = 5;

    constexpr MessageStatus(Valor v) : valor_(v) {}
    constexpr operator Valor() const { return valor_; }
    constexpr int index() const { return valor_; }

    std::string_view name() const;
    QString toString() const;

    // "pending", "delivered", "read" and "failed" give those members; any other text gives sent.
    static MessageStatus fromWire(std::string_view text);

private:
    Valor valor_;
};

class Message {
public:
    QString id;
    QString sender;
    QString text;
    MessageType type = MessageType::user;
    QString time;
    std::optional<int64_t> createdAtMs;
    std::optional<bool> isMe;
    std::optional<QString> senderId;
    std::optional<QString> senderUsername;
    std::optional<bool> isExternal;
    // Raw bytes of a picture being sent, shown until its upload ends.
    std::optional<QByteArray> bytes;
    std::optional<QString> mediaUrl;
    std::optional<double> uploadProgress;
    std::optional<int64_t> duration;
    std::optional<QString> size;
    // Both present or both absent.
    std::optional<int64_t> width;
    std::optional<int64_t> height;
    std::optional<bool> deleted;
    std::optional<bool> edited;
    std::optional<bool> forwarded;
    std::optional<bool> starred;
    std::optional<bool> isMilestone;
    std::optional<bool> milestoneClosed;
    // Where the task made from this message sits; a copy of the map, null when absent.
    JsonCompartido milestoneEstado;
    std::optional<MessageStatus> status;
    // The reaction maps, in list order; null when there are none.
    JsonCompartido reactions;
    std::optional<QString> myReaction;
    // Summary of the message answered; a copy of the map, null when absent.
    JsonCompartido replyTo;
    QStringList mentions;
    // The tasks made from this message for other groups or teams ("tareasCreadas"), in
    // order; empty when there are none or the list is unreadable. Not written back by toMap:
    // the server keeps the list.
    std::vector<TareaCreada> tareasCreadas;

    // Reads a message map. Throws ErrorDeLectura only when "replyTo", "milestoneEstado"
    // or a reaction map cannot be copied (nested beyond kAnidamientoMaximo levels); the
    // caller then shows Message::respaldo of the same map.
    static Message fromMap(const Json& map);
    // The minimal view of a map the full reader refused; never fails.
    static Message respaldo(const Json& map);
    Json toMap() const;

    // The parts few messages carry: the send failure, the poll, the shared contact, the event
    // and the location. They live in one block shared by the copies of a message and made
    // only for a message that has one of them; a setter gives this message a block of its
    // own, so a change never reaches another copy.
    const std::optional<FalloDeEnvio>& fallo() const;
    const std::optional<Encuesta>& poll() const;
    const std::optional<ContactoCompartido>& contact() const;
    const std::optional<Evento>& event() const;
    const std::optional<Ubicacion>& location() const;
    void setFallo(std::optional<FalloDeEnvio> valor);
    void setPoll(std::optional<Encuesta> valor);
    void setContact(std::optional<ContactoCompartido> valor);
    void setEvent(std::optional<Evento> valor);
    void setLocation(std::optional<Ubicacion> valor);

    // The reaction maps as a JSON list (empty when there are none).
    const Json& reactionsList() const;

    // Caption to show under a photo: the trimmed text unless empty, "Foto" or starting
    // with "Foto: "; only for image messages.
    std::optional<QString> pieDeFoto() const;
    // Caption under a video: the trimmed text unless empty or "Video".
    std::optional<QString> pieDeVideo() const;

private:
    struct Extras {
        std::optional<FalloDeEnvio> fallo;
        std::optional<Encuesta> poll;
        std::optional<ContactoCompartido> contact;
        std::optional<Evento> event;
        std::optional<Ubicacion> location;
    };
    const Extras& extras() const;
    // Keeps `nuevas` in a new block, or none when it holds no part.
    void ponerExtras(Extras nuevas);
    template <typename T>
    void ponerParte(std::optional<T> Extras::*parte, std::optional<T> valor);

    // Null when the message has none of the parts; never written once shared.
    std::shared_ptr<const Extras> extras_;
};

}  // namespace tolvan
