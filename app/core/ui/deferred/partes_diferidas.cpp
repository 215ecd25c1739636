/*
 * Turns part names into handles that load a shared library on demand. handle() keeps one
 * BibliotecaDiferida per name; its loader, cargarParte, opens the library on a worker thread, then
 * passes the process-wide view registry to the library's entry point, and views are later created
 * from that registry by name. The handle map and the registry have no lock, so they must be used
 * from one thread.
 */
#include "core/ui/deferred/partes_diferidas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <map>
#include <memory>
#include <stdexcept>


namespace tolvan {
namespace {

class RegistroDelProceso final : public RegistroDeVistas {
public:
    // Registering a name again replaces its earlier factory.
    void registrar(const QString& nombre, Fabrica fabrica) override { fabricas_[nombre] = std::move(fabrica); }
    QWidget* crear(const QString& nombre, QWidget* parent) const override {
        auto it = fabricas_.find(nombre);
        // An unknown name and an empty factory both give nullptr, so callers have to check the
        // result.
        return it == fabricas_.end() || !it->second ? nullptr : it->second(parent);
    }
    bool tiene(const QString& nombre) const override { return fabricas_.count(nombre) > 0; }

private:
    std::map<QString, Fabrica> fabricas_;
};

// What the worker thread hands back: an empty error means success, and ruta is then the file name
// that was really opened.
struct Apertura {
    QString error;
    QString ruta;
};

QCoro::Task<void> cargarParte(QString nombre) {
    // The name carries no prefix or extension; QLibrary tries the platform's own when it loads.
    const QString ruta = QDir(carpetaDePartes()).filePath(QStringLiteral("tolvan_parte_") + nombre);
    // Opening the library may take a while (it pulls in its own dependencies): keep it off
    // the UI thread.
    // The future is a named local: g++ 12 destroys a lambda temporary inside a co_await
    // expression twice.
    QFuture<Apertura> abriendo = QtConcurrent::run([ruta] {
        QLibrary lib(ruta);
        if (!lib.load()) return Apertura{lib.errorString(), {}};
        return Apertura{{}, lib.fileName()};
    });
    const Apertura apertura = co_await abriendo;
    if (!apertura.error.isEmpty()) {
        throw std::runtime_error(
            QString(QStringLiteral("no se pudo abrir la parte ") + nombre + QStringLiteral(": ") + apertura.error)
                .toStdString());
    }
    // Destroying a QLibrary does not unload it, so the code stays in memory for the factories it
    // registers.
    QLibrary lib(apertura.ruta);  // already open: only takes another reference
    auto iniciar = reinterpret_cast<tolvan_parte_iniciar_fn>(lib.resolve("tolvan_parte_iniciar"));
    if (!iniciar) {
        throw std::runtime_error(
            QString(QStringLiteral("la parte ") + nombre + QStringLiteral(" no tiene punto de entrada")).toStdString());
    }
    // Runs after the await, not in the worker lambda, which keeps the registry out of the worker
    // thread. A nonzero code fails the load, so a later cargar() calls the entry point again.
    const int rc = iniciar(&registroDeVistas());
    if (rc != 0) {
        throw std::runtime_error(QString(QStringLiteral("la parte ") + nombre + QStringLiteral(" no pudo iniciar (") +
                                         QString::number(rc) + QStringLiteral(")"))
                                     .toStdString());
    }
}

// Creates the handle on first use without loading it. The map holds pointers and nothing is
// erased, so returned references stay valid as more handles are added.
BibliotecaDiferida& handle(const char* nombre) {
    // Handles live for the whole process.
    static std::map<QString, std::unique_ptr<BibliotecaDiferida>> handles;
    const QString key = QString::fromLatin1(nombre);
    auto it = handles.find(key);
    if (it == handles.end()) {
        it = handles.emplace(key, std::make_unique<BibliotecaDiferida>(cargadorDeParte(key))).first;
    }
    return *it->second;
}

// Waits for one paint of the window and then deletes itself. It is a child of the window, so if
// the window dies first the action never runs.
class PrimerCuadro final : public QObject {
public:
    PrimerCuadro(QWidget* ventana, std::function<void()> accion) : QObject(ventana), accion_(std::move(accion)) {
        ventana->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !hecho_) {
            hecho_ = true;
            watched->removeEventFilter(this);
            QPointer<PrimerCuadro> self(this);
            // On the next turn of the loop, once the frame is out.
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (!self) return;
                    // The action is moved out and run last, since it may destroy the window and
                    // this object with it.
                    auto accion = std::move(self->accion_);
                    self->deleteLater();
                    if (accion) accion();
                },
                Qt::QueuedConnection);
        }
        // The event is never consumed, so the window paints normally.
        return false;
    }

private:
    std::function<void()> accion_;
    bool hecho_ = false;
};

}  // namespace

RegistroDeVistas& registroDeVistas() {
    static RegistroDelProceso registro;
    return registro;
}

BibliotecaDiferida::Cargador cargadorDeParte(const QString& nombre) {
    // The name is captured by copy because the loader runs later, and again after a failed load.
    return [nombre]() { return cargarParte(nombre); };
}

BibliotecaDiferida& bibSelectorDeEmojis() { return handle("selector_de_emojis"); }
BibliotecaDiferida& bibReproductorDeVideo() { return handle("reproductor_de_video"); }
BibliotecaDiferida& bibLectorDeQr() { return handle("lector_de_qr"); }
BibliotecaDiferida& bibEditorDeImagen() { return handle("editor_de_imagen"); }
BibliotecaDiferida& bibVistaPreviaDeVideo() { return handle("vista_previa_de_video"); }
BibliotecaDiferida& bibStickerImage() { return handle("sticker_image"); }
BibliotecaDiferida& bibAvatarSvg() { return handle("avatar_svg"); }
BibliotecaDiferida& bibVisorPdf() { return handle("visor_pdf"); }

std::vector<BibliotecaDiferida*> bibliotecasDiferidas() {
    return {&bibSelectorDeEmojis(),   &bibReproductorDeVideo(), &bibLectorDeQr(), &bibEditorDeImagen(),
            &bibVistaPreviaDeVideo(), &bibStickerImage(),       &bibAvatarSvg(),  &bibVisorPdf()};
}

void precargarBibliotecasDiferidas() { precargar(bibliotecasDiferidas()); }

// Without a window the action is dropped, not run.
void alPrimerCuadro(QWidget* ventana, std::function<void()> accion) {
    if (!ventana) return;
    new PrimerCuadro(ventana, std::move(accion));
}

// [medios] The webcam dialog's part.
BibliotecaDiferida& bibCamara() { return handle("camara"); }

}  // namespace tolvan
