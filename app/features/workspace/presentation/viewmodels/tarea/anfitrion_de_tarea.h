#pragma once

// What the task details need of the screen that hosts them: store a new version of the task,
// add and remove a photo, resolve the task, answer its question and go to its chat. Each is
// bound to the one task; the details rely only on the results.

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvan {

class AnfitrionDeTarea {
public:
    virtual ~AnfitrionDeTarea() = default;
    // `onUpdate`: stores the complete new version at once and sends it; false when refused.
    virtual QCoro::Task<bool> onUpdate(Json tarea) = 0;
    // `onAddPhoto`: uploads one photo; false when it was not stored.
    virtual QCoro::Task<bool> onAddPhoto(QByteArray bytes, QString nombre, QString tipo) = 0;
    // `onRemovePhoto`: removes one stored photo attachment; false when it stays.
    virtual QCoro::Task<bool> onRemovePhoto(Json adjunto) = 0;
    // `onStatusChange`: "completed", "deleted", or nothing to reopen; an error text, or nothing.
    virtual QCoro::Task<std::optional<QString>> onStatusChange(std::optional<QString> resolution) = 0;
    // The new task when one was asked for, else the answered question; nothing on failure.
    virtual QCoro::Task<std::optional<Json>> responderPregunta(QString texto, bool crearTarea) = 0;
    // `onIrAlChat`, when the host offers it.
    virtual bool puedeIrAlChat() const = 0;
    virtual void onIrAlChat() = 0;
};

}  // namespace tolvan
