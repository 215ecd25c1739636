/*
 * Downloads a PDF into memory and drives the view that displays it, from opening to closing.
 * Toolbar clicks, keys and double taps become calls made by name on that view, and its signals
 * come back to the slots that update page, zoom and state. The download result, the error flags
 * and listo_ are shared with armarBarra and armarCuerpo, which rebuild the widgets from them, so
 * the state has to be set before either is called. bajada_ numbers the downloads, and a result
 * carrying an old number is dropped. Zoom and page commands do nothing until a document is ready.
 */
#include "features/workspace/presentation/widgets/dialogs/visor_pdf_dialog.h"

#include "core/log.h"
#include "core/media/abrir_archivo.h"
#include "core/media/guardar_medio.h"
#include "core/media/zoom_de_pdf.h"
#include "core/ui/deferred/carga_diferida.h"
#include "core/ui/deferred/partes_diferidas.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tolvan {
namespace {

// Calls a method by name and gives 0 when there is no component or the call fails. The direct
// connection is needed because the result is read as soon as invokeMethod returns.
double llamarReal(QWidget* componente, const char* metodo) {
    double valor = 0;
    if (componente) QMetaObject::invokeMethod(componente, metodo, Qt::DirectConnection, Q_RETURN_ARG(double, valor));
    return valor;
}

}  // namespace

// The viewer is a child of the whole window, so it has to be raised above its siblings, and it
// needs the focus for its keys to work. Without a context it becomes a window of its own. It
// deletes itself on closing, so the caller must not keep a plain pointer beyond that.
VisorPdfDialog* mostrarVisorPdf(QWidget* contexto, const QString& nombre, const QString& url) {
    auto* visor = new VisorPdfDialog(url, nombre, contexto ? contexto->window() : nullptr);
    visor->show();
    visor->raise();
    visor->setFocus(Qt::OtherFocusReason);
    return visor;
}

VisorPdfDialog::VisorPdfDialog(QString url, QString nombre, QWidget* ventana)
    : QWidget(ventana), url_(std::move(url)), nombre_(std::move(nombre)), columna_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("visor-pdf"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(0);
    if (ventana) {
        // The geometry comes before armarBarra, which chooses the wide or narrow bar from width().
        // The event filter then keeps the viewer as large as the window.
        setGeometry(ventana->rect());
        ventana->installEventFilter(this);
    }
    armarBarra();
    armarCuerpo();
    _bajar();
}

VisorPdfDialog::~VisorPdfDialog() = default;

// Rounds to a whole percentage: 1.256 gives 126.
QString VisorPdfDialog::porcentaje(double zoom) {
    return QString::number(std::lround(zoom * 100)) + QStringLiteral(" %");
}

double VisorPdfDialog::zoom() const { return llamarReal(componente_, "zoom"); }

std::optional<double> VisorPdfDialog::_anchoDeAjuste() const {
    if (!_hayDocumento()) return std::nullopt;
    return anchoDeAjuste(llamarReal(componente_, "anchoDeVista"), llamarReal(componente_, "anchoDelDocumento"),
                         llamarReal(componente_, "zoomMinimo"));
}

bool VisorPdfDialog::_estaAjustado() const { return estaAjustado(zoom(), _anchoDeAjuste()); }

// The whole-page zoom and the fit-to-width zoom join the stops when they are known; a whole-page
// value of 0 means that the view gave none.
std::vector<double> VisorPdfDialog::pasos() const {
    std::vector<double> ajustes;
    const double pagina = llamarReal(componente_, "zoomDePaginaEntera");
    if (pagina > 0) ajustes.push_back(pagina);
    if (const auto ancho = _anchoDeAjuste()) ajustes.push_back(*ancho);
    return pasosDeZoom(ajustes, llamarReal(componente_, "zoomMinimo"));
}

// The point is the centre of the view for buttons and keys, or the tapped position for a double
// tap.
void VisorPdfDialog::fijarZoom(double zoom, QPointF punto) {
    if (!componente_) return;
    QMetaObject::invokeMethod(componente_, "fijarZoom", Qt::DirectConnection, Q_ARG(double, zoom),
                              Q_ARG(QPointF, punto));
}

// Also serves as the retry: it clears the last failure and takes a new number, which makes any
// earlier download stale.
void VisorPdfDialog::_bajar() {
    error_ = false;
    motivo_.clear();
    progreso_.reset();
    const uint64_t esta = ++bajada_;
    QPointer<VisorPdfDialog> yo(this);
    // The lambda captures nothing on purpose. Coroutine parameters are copied into its frame,
    // while captures would be lost with the lambda object once _bajar returns.
    auto bajar = [](QPointer<VisorPdfDialog> visor, QString url, uint64_t numero) -> QCoro::Task<void> {
        auto alAvanzar = [visor, numero](double p) {
            if (!visor || visor->bajada_ != numero) return;
            visor->progreso_ = p;
            if (visor->progresoVista_) {
                visor->progresoVista_->setRange(0, 1000);
                visor->progresoVista_->setValue(static_cast<int>(p * 1000));
            }
        };
        try {
            auto tarea = bajarParaVer(url, alAvanzar);
            QByteArray bytes = co_await tarea;
            // While the download was suspended the viewer may have been closed or destroyed, or
            // another download begun, so this is checked before any member is touched. Both
            // failure paths repeat the test.
            if (!visor || visor->bajada_ != numero) co_return;
            visor->bytes_ = std::move(bytes);
        } catch (const FalloDeDescarga& fallo) {
            if (!visor || visor->bajada_ != numero) co_return;
            visor->error_ = true;
            visor->motivo_ = fallo.motivo();
        } catch (const std::exception& fallo) {
            if (!visor || visor->bajada_ != numero) co_return;
            // The technical text goes to the log only; motivo_ stays empty and the body shows its
            // general message.
            logLine("media", std::string("no se pudo bajar el PDF: ") + fallo.what());
            visor->error_ = true;
        }
        visor->armarBarra();
        visor->armarCuerpo();
    };
    bajar(yo, url_, esta);
    // Shows the progress bar straight away, in place of the error page on a retry.
    armarCuerpo();
}

void VisorPdfDialog::_descargar() { guardarMedio(this, nombre_, url_, true); }

void VisorPdfDialog::_abrirAfuera() {
    if (descargado()) {
        abrirBytesConAppDelSistema(this, *bytes_, url_, nombre_);
    } else {
        abrirConAppDelSistema(this, nombre_, url_);
    }
}

void VisorPdfDialog::_acercar() {
    if (!_hayDocumento()) return;
    // The centre of the view is the point given for the new zoom, and taking the focus back keeps
    // the arrow keys working.
    const QWidget* c = componente_;
    fijarZoom(pasoSiguiente(pasos(), zoom()), QPointF(c->width() / 2.0, c->height() / 2.0));
    setFocus();
}

void VisorPdfDialog::_alejar() {
    if (!_hayDocumento()) return;
    const QWidget* c = componente_;
    fijarZoom(pasoAnterior(pasos(), zoom()), QPointF(c->width() / 2.0, c->height() / 2.0));
    setFocus();
}

void VisorPdfDialog::_ajustarAlAncho() {
    const auto ajuste = _anchoDeAjuste();
    if (!ajuste) return;
    const QWidget* c = componente_;
    fijarZoom(*ajuste, QPointF(c->width() / 2.0, c->height() / 2.0));
    setFocus();
}

void VisorPdfDialog::_cerrar() {
    // A second call finds the viewer hidden and stops here, so cerrado is not emitted twice.
    // Deletion is deferred because the call may come from the viewer's own button or key handler.
    if (!isVisible()) return;
    ++bajada_;  // a download still running is dropped
    hide();
    Q_EMIT cerrado();
    deleteLater();
}

void VisorPdfDialog::alListo(int paginas) {
    listo_ = true;
    paginas_ = paginas;
    QPointer<VisorPdfDialog> yo(this);
    // The page width is known once the part has laid the document out.
    QTimer::singleShot(0, this, [yo] {
        if (yo) yo->_ajustarAlAncho();
    });
    armarBarra();
    setFocus();
    Q_EMIT cambiado();
}

void VisorPdfDialog::alFallar() {
    danado_ = true;
    armarCuerpo();
    Q_EMIT cambiado();
}

// Rewrites the label in place. If the page count is not known yet, the page is only stored and the
// next armarBarra shows it.
void VisorPdfDialog::alCambiarPagina(int pagina) {
    pagina_ = pagina;
    if (paginasVista_ && paginas_) {
        paginasVista_->setText(QStringLiteral("Página %1 de %2").arg(paginaActual()).arg(*paginas_));
    }
}

void VisorPdfDialog::alCambiarZoom(double zoom) {
    if (zoomVista_) zoomVista_->setText(porcentaje(zoom));
}

void VisorPdfDialog::alDobleToque(QPointF posicion) {
    const auto toque = dobleToqueDePdf(zoom(), _anchoDeAjuste(), pasos());
    if (!toque) return;
    if (toque->ajustarAlAncho) {
        _ajustarAlAncho();
    } else {
        fijarZoom(toque->zoom, posicion);
    }
}

void VisorPdfDialog::alCambiarTamano(QSizeF nuevo, QSizeF viejo) {
    Q_UNUSED(nuevo);
    if (!_hayDocumento()) return;
    // Whether to fit again is decided from the old width, the document's width and the current
    // zoom. The fit waits for the next turn of the event loop, when the document is checked once
    // more.
    if (!reajustarAlCambiarTamano(viejo.width(), llamarReal(componente_, "anchoDelDocumento"), zoom())) return;
    QPointer<VisorPdfDialog> yo(this);
    QTimer::singleShot(0, this, [yo] {
        if (yo && yo->_hayDocumento()) yo->_ajustarAlAncho();
    });
}

bool VisorPdfDialog::_alTecla(QKeyEvent* evento) {
    if (evento->type() == QEvent::KeyRelease) return false;
    const int tecla = evento->key();
    if (tecla == Qt::Key_Escape) {
        // A held Escape is consumed but does not close, so only a fresh press counts.
        if (!evento->isAutoRepeat()) _cerrar();
        return true;
    }
    const bool control = evento->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (control) {
        switch (tecla) {
            case Qt::Key_Equal:
            case Qt::Key_Plus:
                _acercar();
                return true;
            case Qt::Key_Minus:
                _alejar();
                return true;
            case Qt::Key_0:
                _ajustarAlAncho();
                return true;
            default:
                // Other combinations with Control or Meta are left unhandled, before the plain
                // keys below could take them.
                return false;
        }
    }
    if (!_hayDocumento()) return false;
    const int p = paginaActual();
    const int n = paginas_.value_or(1);
    std::optional<int> destino;
    QPointF mover;
    switch (tecla) {
        case Qt::Key_PageDown:
            destino = p + 1;
            break;
        case Qt::Key_PageUp:
            destino = p - 1;
            break;
        case Qt::Key_Home:
            destino = 1;
            break;
        case Qt::Key_End:
            destino = n;
            break;
        case Qt::Key_Down:
            // The offset moves the page, not the viewpoint: Down shifts it by -48, which brings
            // lower content into view.
            mover = QPointF(0, -kPasoDeFlecha);
            break;
        case Qt::Key_Up:
            mover = QPointF(0, kPasoDeFlecha);
            break;
        case Qt::Key_Left:
            mover = QPointF(kPasoDeFlecha, 0);
            break;
        case Qt::Key_Right:
            mover = QPointF(-kPasoDeFlecha, 0);
            break;
        default:
            return false;
    }
    setFocus();
    if (destino) {
        // Keeps the target inside the document: Page Up on page 1 asks for 0 and gets 1; Page Down
        // on page 12 of 12 asks for 13 and gets 12.
        const int pagina = std::clamp(*destino, 1, n);
        QMetaObject::invokeMethod(componente_, "irAPagina", Qt::DirectConnection, Q_ARG(int, pagina));
        // Stored without waiting for the view's signal, so that quick repeated presses count from
        // the new page.
        pagina_ = pagina;
        alCambiarPagina(pagina);
    } else {
        QMetaObject::invokeMethod(componente_, "mover", Qt::DirectConnection, Q_ARG(QPointF, mover));
    }
    return true;
}

void VisorPdfDialog::keyPressEvent(QKeyEvent* evento) {
    if (_alTecla(evento)) {
        evento->accept();
    } else {
        evento->ignore();
    }
}

void VisorPdfDialog::resizeEvent(QResizeEvent*) {
    const bool ancha = width() >= kAnchoDeBarraCompleta;
    // The bar is rebuilt only when the width crosses the limit, not at each step of a resize.
    if (ancha != barraAncha_) armarBarra();
}

bool VisorPdfDialog::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == parentWidget() && evento->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(objeto, evento);
}

void VisorPdfDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

}  // namespace tolvan
