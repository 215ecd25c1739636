#pragma once

#include "features/workspace/presentation/controllers/lista/elegidor_de_imagenes.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace tolvan {

// Pictures and files chosen with the system's open-file dialog. A gallery picture is read,
// shrunk to fit the asked size (never enlarged) and encoded as JPEG at the asked quality,
// PNG when it has transparency, on a worker thread. The camera is the capture the program
// gives (none: nothing is taken); the program's picker takes it with the webcam dialog,
// which tells the user itself when there is no camera.
class ElegidorDeEscritorio final : public ElegidorDeImagenes {
public:
    using Camara = std::function<QCoro::Task<std::optional<QByteArray>>()>;
    // The picture encoded to fit: what elegirImagen does with the bytes read or captured.
    static std::optional<Imagen> ajustar(const QByteArray& bytes, const QString& nombre, int anchoMaximo,
                                         std::optional<int> altoMaximo, int calidad);

    explicit ElegidorDeEscritorio(QWidget* ventana, Camara camara = {});
    // The program's picker: its camera is the webcam dialog over the window of `ventana`
    // (none: the active window).
    static std::shared_ptr<ElegidorDeEscritorio> conLaCamara(QWidget* ventana);

    QCoro::Task<std::optional<Imagen>> elegirImagen(Origen origen, int anchoMaximo, std::optional<int> altoMaximo,
                                                    int calidad) override;
    QCoro::Task<std::optional<Archivo>> elegirArchivo(QStringList extensiones) override;

private:
    QPointer<QWidget> ventana_;
    Camara camara_;
};

}  // namespace tolvan
