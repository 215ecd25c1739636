/*
 * Coroutines that take a picture from a chosen file to an uploaded sticker. The picking half
 * yields the file's bytes; the creating half shows the editor, turns the chosen fractions into
 * pixels and awaits the controller's upload; elegirYCrearSticker runs one after the other. An
 * empty optional from picking or from the editor ends the flow there. A widget can be destroyed
 * while a coroutine is suspended, so the flow keeps a QPointer to it and tests that after a wait
 * instead of using the raw parameter.
 */
#include "features/workspace/presentation/widgets/dialogs/flujo_de_sticker.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/lista/elegidor_de_imagenes.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/dialogs/editor_de_sticker.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <coroutine>

namespace tolvan {
namespace {

// Waits for the editor's one answer. The answer may come from the editor's destructor, so the
// connection has no receiver that could die first, and the waiting flow resumes from the event
// loop rather than inside the emitting code.
class EsperaDelEditor {
public:
    // The state is shared with the signal's lambda rather than kept in this object, so an emission
    // that comes after the awaiter is gone still writes to live memory.
    explicit EsperaDelEditor(EditorDeSticker* editor) : estado_(std::make_shared<Estado>()) {
        auto estado = estado_;
        QObject::connect(editor, &EditorDeSticker::terminado, [estado](std::optional<QRectF> recorte) {
            // The first answer wins; a later emission changes nothing.
            if (estado->listo) return;
            estado->listo = true;
            estado->recorte = recorte;
            // With no coroutine suspended yet, storing the answer is enough: await_ready then
            // returns true and the flow goes on without suspending.
            if (estado->esperando)
                QTimer::singleShot(0, [estado] {
                    // The handle is emptied before the resume, so it cannot be resumed twice.
                    if (auto h = std::exchange(estado->esperando, {})) h.resume();
                });
        });
    }
    bool await_ready() const noexcept { return estado_->listo; }
    void await_suspend(std::coroutine_handle<> h) noexcept { estado_->esperando = h; }
    std::optional<QRectF> await_resume() const { return estado_->recorte; }

private:
    struct Estado {
        bool listo = false;
        std::optional<QRectF> recorte;
        std::coroutine_handle<> esperando;
    };
    std::shared_ptr<Estado> estado_;
};

QIcon reloj() { return icono("hourglass_empty", RanuraDeColor::texto, nullptr); }

void avisar(const QPointer<QWidget>& contexto, const QString& texto, OpcionesDeToast opciones = {}) {
    if (!contexto) return;
    if (auto toaster = Toaster::maybeOf(contexto)) toaster->mostrar(texto, std::move(opciones));
}

OpcionesDeToast deError() {
    OpcionesDeToast o;
    o.error = true;
    return o;
}

}  // namespace

std::optional<QRect> recorteEnPixeles(const QByteArray& bytes, const QRectF& fracciones) {
    QByteArray copia = bytes;
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    // Asks for the dimensions without decoding the pixels. Data the reader does not recognise
    // gives an invalid size of -1 by -1, which the next test turns into no result.
    const QSize tamano = QImageReader(&buffer).size();
    if (tamano.width() <= 0 || tamano.height() <= 0) return std::nullopt;
    const auto px = [](double v) { return int(std::lround(v)); };
    // For an 800 by 600 picture, a left of 0.25, top 0, width 0.75 and height 1 give QRect(200, 0,
    // 600, 600).
    return QRect(px(fracciones.left() * tamano.width()), px(fracciones.top() * tamano.height()),
                 px(fracciones.width() * tamano.width()), px(fracciones.height() * tamano.height()));
}

QCoro::Task<std::optional<QByteArray>> elegirImagenParaSticker(QWidget* contexto,
                                                               std::shared_ptr<ElegidorDeImagenes> elegidor) {
    QPointer<QWidget> vivo(contexto);
    if (!elegidor) co_return std::nullopt;
    auto eleccion = elegidor->elegirArchivo({"png", "jpg", "jpeg", "gif", "webp", "bmp"});
    const auto archivo = co_await std::move(eleccion);
    if (!archivo) co_return std::nullopt;
    QFile f(archivo->ruta.value_or(QString()));
    // The path is tested first, so a choice without one goes to the toast without an attempt to
    // open an empty name.
    if (!archivo->ruta || !f.open(QIODevice::ReadOnly)) {
        avisar(vivo, QStringLiteral("No se pudo usar esa imagen como sticker"), deError());
        co_return std::nullopt;
    }
    co_return f.readAll();
}

QCoro::Task<std::optional<QString>> elegirYCrearSticker(QWidget* contexto, WorkspaceController* controller,
                                                        std::shared_ptr<ElegidorDeImagenes> elegidor) {
    QPointer<QWidget> vivo(contexto);
    auto eleccion = elegirImagenParaSticker(contexto, std::move(elegidor));
    auto bytes = co_await std::move(eleccion);
    // The widget may have died while the picker was open; from here on only `vivo` may be used,
    // not `contexto`.
    if (!bytes || !vivo) co_return std::nullopt;
    auto creacion = crearStickerConEditor(vivo, std::move(*bytes), controller);
    co_return co_await std::move(creacion);
}

QCoro::Task<std::optional<QRectF>> abrirEditorDeSticker(QWidget* contexto, QByteArray bytes) {
    EditorDeSticker* editor = mostrarEditorDeSticker(contexto, bytes);
    EsperaDelEditor espera(editor);
    co_return co_await espera;
}

QCoro::Task<std::optional<QString>> crearStickerConEditor(QWidget* contexto, QByteArray bytes,
                                                          WorkspaceController* controller) {
    QPointer<QWidget> vivo(contexto);
    // The controller can also go while the editor is open, so it is tracked in the same way as the
    // widget.
    QPointer<WorkspaceController> dueno(controller);
    auto apertura = abrirEditorDeSticker(contexto, bytes);
    const std::optional<QRectF> recorte = co_await std::move(apertura);
    if (!recorte || !vivo || !dueno) co_return std::nullopt;

    OpcionesDeToast progreso;
    progreso.duracion = 20000;
    progreso.icono = reloj();
    avisar(vivo, QStringLiteral("Creando el sticker…"), progreso);
    // The size has to be read here, because the next statement moves `bytes` away. When it cannot
    // be read, the upload still goes ahead, with no crop.
    const std::optional<QRect> enPixeles = recorteEnPixeles(bytes, *recorte);
    auto subida = dueno->uploadSticker(std::move(bytes), enPixeles);
    const std::optional<QString> url = co_await std::move(subida);
    if (!url)
        avisar(vivo, QStringLiteral("No se pudo crear el sticker con esa imagen"), deError());
    else
        avisar(vivo, QStringLiteral("Sticker guardado en \"Mis stickers\""));
    // The address is returned even if the widget died during the upload; avisar only leaves out
    // the toast.
    co_return url;
}

}  // namespace tolvan
