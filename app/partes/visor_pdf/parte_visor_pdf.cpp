// The PDF part: brings the view "visor.pdf", the pages of a PDF one under the other, scrolled
// and zoomed. The program talks to it through Qt's meta-object system only:
//   property "pdf" (bytes)        loads the document from memory;
//   signals listo(int paginas), fallido(), paginaCambiada(int pagina), zoomCambiado(double),
//           dobleToque(QPointF), tamanoCambiado(QSizeF nuevo, QSizeF viejo);
//   methods zoom(), zoomMinimo(), zoomDePaginaEntera(), anchoDelDocumento(), anchoDeVista(), pagina(),
//           irAPagina(int), fijarZoom(double, QPointF), mover(QPointF).
// Zooms count one PDF point as one logical pixel at 1.0.

#include "core/ui/deferred/registro_de_vistas.h"

#include <QBuffer>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMargen = 8;
constexpr double kZoomMinimo = 0.25;
constexpr double kZoomMaximo = 8;

class VistaPdf : public QWidget {
    Q_OBJECT
public:
    explicit VistaPdf(QWidget* parent) : QWidget(parent), documento_(this), vista_(new QPdfView(this)) {
        setObjectName(QStringLiteral("pdf-componente"));
        auto* capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(vista_);
        vista_->setObjectName(QStringLiteral("pdf-paginas"));
        vista_->setPageMode(QPdfView::PageMode::MultiPage);
        vista_->setZoomMode(QPdfView::ZoomMode::Custom);
        vista_->setDocumentMargins(QMargins(kMargen, kMargen, kMargen, kMargen));
        vista_->setPageSpacing(static_cast<int>(kMargen));
        vista_->setFocusPolicy(Qt::NoFocus);
        vista_->viewport()->installEventFilter(this);
        connect(vista_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
                [this](int pagina) { Q_EMIT paginaCambiada(pagina + 1); });
        // Margins grow with the zoom, so the document is (widest page + 16) × zoom wide.
        connect(vista_, &QPdfView::zoomFactorChanged, this, [this](qreal) {
            const int margen = static_cast<int>(std::lround(kMargen * zoom()));
            vista_->setDocumentMargins(QMargins(margen, margen, margen, margen));
            vista_->setPageSpacing(margen);
            Q_EMIT zoomCambiado(zoom());
        });
        connect(&documento_, &QPdfDocument::statusChanged, this, &VistaPdf::alCambiarEstado);
    }
    // The view renders its pages on a thread of its own that reads the document; it goes first
    // (its renderer stops and joins that thread), since the document member would otherwise be
    // closed under a page still being drawn.
    // The viewport still sends its Destroy event through our filter while the view goes, and
    // here (unlike in QWidget's destructor) the filter is still ours: it would ask the view,
    // already no more than a QWidget, for its viewport. The filter comes off first.
    ~VistaPdf() override {
        vista_->viewport()->removeEventFilter(this);
        delete vista_;
    }

    Q_INVOKABLE double zoom() const { return vista_->zoomFactor() * puntosAPixeles(); }
    Q_INVOKABLE double zoomMinimo() const { return kZoomMinimo; }
    Q_INVOKABLE int pagina() const { return vista_->pageNavigator()->currentPage() + 1; }
    // The widest page plus the margins, at zoom 1.
    Q_INVOKABLE double anchoDelDocumento() const {
        double ancho = 0;
        for (int i = 0; i < documento_.pageCount(); ++i) ancho = std::max(ancho, documento_.pagePointSize(i).width());
        return ancho > 0 ? ancho + 2 * kMargen : 0;
    }
    // The zoom at which the current page fits the view whole; 0 without a document.
    Q_INVOKABLE double zoomDePaginaEntera() const {
        if (documento_.pageCount() < 1) return 0;
        const QSizeF pagina = documento_.pagePointSize(vista_->pageNavigator()->currentPage());
        if (pagina.isEmpty()) return 0;
        const QSize vista = vista_->viewport()->size();
        return std::min(vista.width() / (pagina.width() + 2 * kMargen),
                        vista.height() / (pagina.height() + 2 * kMargen));
    }
    Q_INVOKABLE double anchoDeVista() const { return vista_->viewport()->width(); }

    Q_INVOKABLE void irAPagina(int pagina) {
        if (documento_.pageCount() < 1) return;
        const int destino = std::clamp(pagina, 1, documento_.pageCount()) - 1;
        vista_->pageNavigator()->jump(destino, QPointF(0, 0), vista_->zoomFactor());
    }

    // Zooms about a point of the view, keeping the document point under it in place.
    Q_INVOKABLE void fijarZoom(double zoom, QPointF punto) {
        const double nuevo = std::clamp(zoom, kZoomMinimo, kZoomMaximo);
        const double viejo = this->zoom();
        QScrollBar* h = vista_->horizontalScrollBar();
        QScrollBar* v = vista_->verticalScrollBar();
        const QPointF enDocumento((h->value() + punto.x()) / viejo, (v->value() + punto.y()) / viejo);
        vista_->setZoomFactor(nuevo / puntosAPixeles());
        h->setValue(static_cast<int>(std::lround(enDocumento.x() * nuevo - punto.x())));
        v->setValue(static_cast<int>(std::lround(enDocumento.y() * nuevo - punto.y())));
    }

    // Moves the content by an offset: a negative y brings content further down into view.
    Q_INVOKABLE void mover(QPointF desplazamiento) {
        vista_->horizontalScrollBar()->setValue(vista_->horizontalScrollBar()->value() -
                                                static_cast<int>(desplazamiento.x()));
        vista_->verticalScrollBar()->setValue(vista_->verticalScrollBar()->value() -
                                              static_cast<int>(desplazamiento.y()));
    }

Q_SIGNALS:
    void listo(int paginas);
    void fallido();
    void paginaCambiada(int pagina);
    void zoomCambiado(double zoom);
    void dobleToque(QPointF posicion);
    void tamanoCambiado(QSizeF nuevo, QSizeF viejo);

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::DynamicPropertyChange) {
            const QByteArray nombre = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
            if (nombre == "pdf") cargar(property("pdf").toByteArray());
            // The page background behind the pages, from the program's theme.
            if (nombre == "fondo") {
                QPalette paleta = vista_->palette();
                paleta.setColor(QPalette::Dark, property("fondo").value<QColor>());
                vista_->setPalette(paleta);
            }
        }
        return QWidget::event(e);
    }

    bool eventFilter(QObject* objeto, QEvent* e) override {
        if (objeto != vista_->viewport()) return false;
        if (e->type() == QEvent::MouseButtonDblClick) {
            Q_EMIT dobleToque(static_cast<QMouseEvent*>(e)->position());
            return true;
        }
        if (e->type() == QEvent::Wheel) {
            auto* rueda = static_cast<QWheelEvent*>(e);
            if (rueda->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
                const double pasos = rueda->angleDelta().y() / 120.0;
                fijarZoom(zoom() * std::pow(1.1, pasos), rueda->position());
                return true;
            }
            // The plain wheel scrolls by a fifth of its delta.
            vista_->verticalScrollBar()->setValue(vista_->verticalScrollBar()->value() -
                                                  static_cast<int>(rueda->angleDelta().y() * 0.2));
            vista_->horizontalScrollBar()->setValue(vista_->horizontalScrollBar()->value() -
                                                    static_cast<int>(rueda->angleDelta().x() * 0.2));
            return true;
        }
        if (e->type() == QEvent::Resize) {
            auto* cambio = static_cast<QResizeEvent*>(e);
            Q_EMIT tamanoCambiado(QSizeF(cambio->size()), QSizeF(cambio->oldSize()));
        }
        return false;
    }

private:
    double puntosAPixeles() const { return vista_->logicalDpiX() / 72.0; }

    void cargar(const QByteArray& bytes) {
        vista_->setDocument(nullptr);
        documento_.close();
        buffer_.close();
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
        documento_.load(&buffer_);
    }

    void alCambiarEstado(QPdfDocument::Status estado) {
        if (estado == QPdfDocument::Status::Ready) {
            if (documento_.pageCount() < 1) {
                Q_EMIT fallido();
                return;
            }
            vista_->setDocument(&documento_);
            Q_EMIT listo(documento_.pageCount());
        } else if (estado == QPdfDocument::Status::Error) {
            Q_EMIT fallido();
        }
    }

    QPdfDocument documento_;
    QBuffer buffer_;
    QPdfView* vista_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int tolvan_parte_iniciar(tolvan::RegistroDeVistas* registro) {
    if (!registro) return 1;
    registro->registrar(QStringLiteral("visor.pdf"), [](QWidget* parent) -> QWidget* { return new VistaPdf(parent); });
    return 0;
}

#include "parte_visor_pdf.moc"
