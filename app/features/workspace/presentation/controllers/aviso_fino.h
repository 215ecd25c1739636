#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tolvan {

// One narrow signal of the workspace controller (typing, presence, receipts, one chat's
// messages, any message, audio). `avisado` carries the chat or user id it concerns, or
// nothing when it concerns every chat or user, so that a view bound to one chat or user
// ignores signals about others:
//     connect(&c.avisoDeMensajes, &AvisoFino::avisado, this,
//             [this](const std::optional<QString>& clave) { if (!clave || *clave == chatId_) recargar(); });
// After dispose() nothing is emitted any more.
class AvisoFino : public QObject {
    Q_OBJECT

public:
    explicit AvisoFino(QObject* parent = nullptr) : QObject(parent) {}

    // The key of the last signal; nothing for a signal without key.
    const std::optional<QString>& clave() const { return clave_; }
    bool descartado() const { return descartado_; }

    // Stores the key and emits `avisado` with it (nothing once disposed).
    void avisar(std::optional<QString> clave = std::nullopt);
    // True when the last signal had no key or had this one.
    bool afectaA(const QString& clave) const;
    void dispose();

Q_SIGNALS:
    void avisado(const std::optional<QString>& clave);

private:
    std::optional<QString> clave_;
    bool descartado_ = false;
};

}  // namespace tolvan
