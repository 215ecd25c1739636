/*
 * Shows a file dialog without blocking and suspends the calling coroutine until it finishes. Both
 * functions follow the same path: create the dialog, set its mode, centre it over the parent's
 * window, open it, wait for finished and read the selection. The parent is used only before the
 * wait, so it may be destroyed while the dialog is open.
 */
#include "core/ui/dialogos/dialogo_de_archivos.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

#include <memory>

namespace tolvan {

QCoro::Task<std::optional<QString>> pedirArchivoParaAbrir(QWidget* padre, QString titulo, QString filtro) {
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Owned here rather than by `padre`, so that the wait always ends with the dialog; the
    // caller checks its own life after it.
    auto dialogo = std::make_unique<QFileDialog>(nullptr, titulo, carpeta, filtro);
    dialogo->setFileMode(QFileDialog::ExistingFile);
    dialogo->setAcceptMode(QFileDialog::AcceptOpen);
    dialogo->setWindowModality(Qt::ApplicationModal);
    // Moves the dialog's centre onto the window's: with a window centred at (500, 400) and a
    // dialog of about 600 by 400, its corner goes to about (200, 200).
    if (padre) dialogo->move(padre->window()->geometry().center() - dialogo->rect().center());
    dialogo->open();
    // Nothing suspends between open() and this wait, so control cannot return to the event loop
    // before finished is being listened for.
    auto fin = qCoro(dialogo.get(), &QFileDialog::finished);
    const int resultado = co_await fin;
    if (resultado != QDialog::Accepted || dialogo->selectedFiles().isEmpty()) co_return std::nullopt;
    co_return dialogo->selectedFiles().constFirst();
}

QCoro::Task<std::optional<QString>> pedirArchivoParaGuardar(QWidget* padre, QString titulo, QString sugerido) {
    auto dialogo = std::make_unique<QFileDialog>(nullptr, titulo);
    dialogo->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which a new file needs.
    dialogo->setFileMode(QFileDialog::AnyFile);
    dialogo->selectFile(sugerido);
    dialogo->setWindowModality(Qt::ApplicationModal);
    if (padre) dialogo->move(padre->window()->geometry().center() - dialogo->rect().center());
    dialogo->open();
    auto fin = qCoro(dialogo.get(), &QFileDialog::finished);
    const int resultado = co_await fin;
    if (resultado != QDialog::Accepted || dialogo->selectedFiles().isEmpty()) co_return std::nullopt;
    co_return dialogo->selectedFiles().constFirst();
}

}  // namespace tolvan
