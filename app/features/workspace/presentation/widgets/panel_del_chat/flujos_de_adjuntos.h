#pragma once

// The attachment flows of the open chat: each kind of the attachment menu asks the user for
// what to attach (a file, a photo or video, an audio file, contacts, a poll, an event, a new
// sticker), lets photos and videos be confirmed with a caption in their send composers, and
// hands the result to one send operation of the workspace controller. Files dropped on the
// chat take the same road as a picked document. The flows only choose and route: uploads,
// size limits, optimistic messages and failures are the controller's.

#include "features/workspace/presentation/widgets/panel_del_chat/menu_de_adjuntar.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace tolvan {

class AccionesDeContenido;
class CompositorDelChat;
class ElegidorDeImagenes;
class WorkspaceController;

// A file picked in the system's open dialog (or dropped): its name, size in bytes, and its
// path or bytes (a picked file is not read until it has to be).
struct ArchivoElegido {
    QString nombre;
    int64_t tamano = 0;
    std::optional<QString> ruta;
    std::optional<QByteArray> bytes;

    // The file at a local path, named by its file name alone.
    static ArchivoElegido deRuta(const QString& ruta);
};

class FlujosDeAdjuntos : public QObject {
    Q_OBJECT
public:
    // `pantalla` shows the dialogs (the flows stop once it is hidden or gone); the composer
    // gives the caption and takes the focus back. Both may die before a flow ends.
    // `elegidor` picks the picture of a new sticker.
    FlujosDeAdjuntos(QWidget* pantalla, WorkspaceController& controller, CompositorDelChat* compositor,
                     std::shared_ptr<ElegidorDeImagenes> elegidor);

    // The menu anchored to the attach button, then the chosen kind's flow.
    QCoro::Task<void> _showAttachmentMenu(QWidget* ancla);
    QCoro::Task<void> correr(OpcionDeAdjuntar opcion);

    QCoro::Task<void> _adjuntarDocumento();
    QCoro::Task<void> _pickFromGallery();
    QCoro::Task<void> _adjuntarAudio();
    QCoro::Task<void> _adjuntarContacto();
    QCoro::Task<void> _nuevoSticker();

    // Routes a picked file: over the limit nothing (the controller shows the failed file);
    // a video with a path to its composer; a picture to its composer; anything else out as a
    // file with its size label.
    QCoro::Task<void> _enviarArchivoElegido(ArchivoElegido archivo);
    // A photo or video from the picker, by its path and MIME type (may be empty).
    void usarElegidoDeGaleria(const QString& ruta, const QString& tipo);
    // Files dropped on the open chat, one after the other.
    QCoro::Task<void> soltarArchivos(QStringList rutas);
    // An audio file: with a path and a readable length as a voice note of that length,
    // otherwise as a plain file.
    QCoro::Task<void> enviarAudioElegido(ArchivoElegido archivo);

    void _sendFileMessage(const QString& nombre, const QString& etiqueta, const QByteArray& bytes);
    void _confirmarImagen(const QByteArray& bytes, const QString& nombre,
                          const std::optional<QString>& editadaComo = std::nullopt);
    QCoro::Task<void> _confirmarVideo(QString ruta, QString nombre, std::optional<int64_t> pesoEnBytes);

private:
    bool pantallaVisible() const;
    void enfocarCompositor();
    QString textoDelCompositor() const;

    QPointer<QWidget> pantalla_;
    QPointer<WorkspaceController> controller_;
    QPointer<CompositorDelChat> compositor_;
    std::shared_ptr<ElegidorDeImagenes> elegidor_;
    AccionesDeContenido* contenido_ = nullptr;
};

}  // namespace tolvan
