/*
 * Lets the user pick files in a dialog without blocking the event loop: the coroutine opens it,
 * suspends until it finishes and returns one entry for each selected file. soloImagenes chooses
 * both the starting folder and the name filter.
 */
#include "features/workspace/presentation/widgets/seguimiento/elegidor_de_adjuntos.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

#include <memory>

namespace tolvan {

QCoro::Task<std::vector<ElegidorDeAdjuntos::Elegido>> ElegidorDeAdjuntosDeEscritorio::elegir(bool soloImagenes) {
    const QString carpeta = QStandardPaths::writableLocation(soloImagenes ? QStandardPaths::PicturesLocation
                                                                          : QStandardPaths::DocumentsLocation);
    const QString filtro = soloImagenes ? QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.gif *.webp *.bmp)")
                                        : QStringLiteral("Todos los archivos (*)");
    // Owned here, so that the wait always ends with the dialog; the form checks its own life.
    auto dialogo = std::make_unique<QFileDialog>(nullptr, QStringLiteral("Adjuntar"), carpeta, filtro);
    dialogo->setFileMode(QFileDialog::ExistingFiles);
    dialogo->setAcceptMode(QFileDialog::AcceptOpen);
    dialogo->setWindowModality(Qt::ApplicationModal);
    // The dialog has no parent, so it is centred over the window by hand when there is one.
    if (ventana_) dialogo->move(ventana_->window()->geometry().center() - dialogo->rect().center());
    dialogo->open();
    auto fin = qCoro(dialogo.get(), &QFileDialog::finished);
    const int resultado = co_await fin;
    std::vector<Elegido> elegidos;
    // Cancelling gives an empty list, not an error.
    if (resultado != QDialog::Accepted) co_return elegidos;
    // The files are not read here: the bytes stay empty and each entry carries its path and bare
    // file name.
    for (const QString& ruta : dialogo->selectedFiles())
        elegidos.push_back({QByteArray(), ruta, QFileInfo(ruta).fileName()});
    co_return elegidos;
}

}  // namespace tolvan
