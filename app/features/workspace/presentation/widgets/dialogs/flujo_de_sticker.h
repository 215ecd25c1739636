#pragma once

// Making a sticker of one's own from a picture: pick it, choose its square in the sticker
// editor, and hand both to the workspace controller, which makes the sticker, uploads it and
// adds it to the collection. Progress and outcome are told in toasts over the window of the
// widget that started the flow; a flow whose widget is gone stops quietly.

#include <QByteArray>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tolvan {

class ElegidorDeImagenes;
class WorkspaceController;

// A picture from the gallery, read whole; nothing when none was chosen. A file that cannot be
// read gives nothing and the error toast "No se pudo usar esa imagen como sticker".
QCoro::Task<std::optional<QByteArray>> elegirImagenParaSticker(QWidget* contexto,
                                                               std::shared_ptr<ElegidorDeImagenes> elegidor);

// Picks a picture, then runs crearStickerConEditor with it.
QCoro::Task<std::optional<QString>> elegirYCrearSticker(QWidget* contexto, WorkspaceController* controller,
                                                        std::shared_ptr<ElegidorDeImagenes> elegidor);

// The editor, then the upload with its two toasts; the new sticker's media address, or none
// (closed editor: no toast at all).
QCoro::Task<std::optional<QString>> crearStickerConEditor(QWidget* contexto, QByteArray bytes,
                                                          WorkspaceController* controller);

// Shows the editor over the window and answers the chosen square (fractions), or nothing
// when it was closed.
QCoro::Task<std::optional<QRectF>> abrirEditorDeSticker(QWidget* contexto, QByteArray bytes);

// The square in the picture's pixels, as the controller takes it; none when the picture's
// size cannot be read.
std::optional<QRect> recorteEnPixeles(const QByteArray& bytes, const QRectF& fracciones);

}  // namespace tolvan
