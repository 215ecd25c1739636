// The PDF viewer's toolbar and body: built again whenever what they show changes shape
// (the toolbar's width crossing 460 px, the download ending, the document failing).

#include "features/workspace/presentation/widgets/dialogs/visor_pdf_dialog.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/menu_con_peligro.h"

#include "core/ui/deferred/carga_diferida.h"
#include "core/ui/deferred/partes_diferidas.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The size goes to setPixelSize, so it counts pixels and does not grow with the screen's font
// settings. A secondary label gets only the dynamic property "estilo"; no colour is set here.
QLabel* etiqueta(const QString& texto, int puntos, bool secundaria, QWidget* parent) {
    auto* label = new QLabel(texto, parent);
    QFont letra = label->font();
    letra.setPixelSize(puntos);
    label->setFont(letra);
    if (secundaria) label->setProperty("estilo", QStringLiteral("secundario"));
    return label;
}

// A file name shortened in its middle to fit, so that its extension stays in view.
class NombreDeArchivo : public QLabel {
public:
    // The minimum width of 1 works together with minimumSizeHint so that a layout may squeeze the
    // label below the width of its text. The tooltip keeps the whole name readable once it is
    // shortened.
    NombreDeArchivo(const QString& nombre, QWidget* parent) : QLabel(parent), nombre_(nombre) {
        setMinimumWidth(1);
        setToolTip(nombre);
    }

protected:
    // Shortens from nombre_ and not from the text on show, so a label that was narrow gets its
    // letters back when it widens again.
    void resizeEvent(QResizeEvent* evento) override {
        setText(fontMetrics().elidedText(nombre_, Qt::ElideMiddle, width()));
        QLabel::resizeEvent(evento);
    }
    // QLabel would ask for room for its text, and a long name would then keep the toolbar from
    // shrinking. Only the height is taken from it.
    QSize minimumSizeHint() const override { return {1, QLabel::minimumSizeHint().height()}; }

private:
    // The full name; the label's own text may be a shortened form of it.
    QString nombre_;
};

// Takes the pointer by reference so that the member itself becomes null. The deletion is deferred
// because the rebuild may have been started by a signal from inside the widget, as when
// "Reintentar" is clicked; deleting it there would destroy the sender during its own signal.
// Hiding it at once keeps the old widget from taking room beside the new one until then.
void vaciar(QWidget*& widget) {
    if (!widget) return;
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

}  // namespace

// The button is a child of barra_, so the bar must exist before this is called. It takes no focus,
// which leaves the keyboard with the viewer after a click. The object name is optional, but
// menuMas finds its anchor by it.
QToolButton* VisorPdfDialog::boton(const QString& ayuda, NombreDeIcono icono, const char* clave) {
    auto* b = new QToolButton(barra_);
    b->setIcon(tolvan::icono(icono, RanuraDeColor::texto, b));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setFixedSize(44, 44);
    b->setProperty("estilo", QStringLiteral("icono"));
    b->setFocusPolicy(Qt::NoFocus);
    if (clave) b->setObjectName(QString::fromLatin1(clave));
    QFont letra = b->font();
    letra.setPixelSize(20);
    b->setFont(letra);
    return b;
}

// Long: one straight build of the viewer's bar, control by control, in the order they show.
void VisorPdfDialog::armarBarra() {
    // The page label and the zoom button are children of the old bar and go with it. Their
    // pointers are cleared together with it because alCambiarPagina and alCambiarZoom write
    // through them whenever they are not null.
    vaciar(barra_);
    paginasVista_ = nullptr;
    zoomVista_ = nullptr;
    // Remembered so that resizeEvent can tell when the limit is crossed: a width of 460 gives the
    // full bar, 459 the narrow one.
    barraAncha_ = width() >= kAnchoDeBarraCompleta;
    barra_ = new QWidget(this);
    barra_->setObjectName(QStringLiteral("pdf-barra"));
    barra_->setFixedHeight(44);
    barra_->setAttribute(Qt::WA_StyledBackground);
    // The selector names the bar itself, so its buttons and labels do not inherit the background
    // and the border line.
    barra_->setStyleSheet(
        QStringLiteral("#pdf-barra { background: palette(base); border-bottom: 1px solid palette(mid); }"));
    auto* fila = new QHBoxLayout(barra_);
    fila->setContentsMargins(0, 0, 4, 0);
    fila->setSpacing(0);

    QToolButton* cerrar = boton(QStringLiteral("Cerrar (Esc)"), "close", "pdf-cerrar");
    connect(cerrar, &QToolButton::clicked, this, &VisorPdfDialog::_cerrar);
    fila->addWidget(cerrar);
    fila->addSpacing(4);

    auto* titulo = new QWidget(barra_);
    auto* lineas = new QVBoxLayout(titulo);
    lineas->setContentsMargins(0, 0, 0, 0);
    lineas->setSpacing(0);
    const QString nombre = nombre_.isEmpty() ? QStringLiteral("Documento PDF") : nombre_;
    auto* nombreVista = new NombreDeArchivo(nombre, titulo);
    nombreVista->setObjectName(QStringLiteral("pdf-titulo"));
    QFont negrita = nombreVista->font();
    negrita.setPixelSize(14);
    negrita.setWeight(QFont::DemiBold);
    nombreVista->setFont(negrita);
    // The whole name is only a starting text; the first resize event replaces it with one that
    // fits.
    nombreVista->setText(nombre);
    lineas->addStretch();
    lineas->addWidget(nombreVista);
    // The count is known only after alListo, which builds the bar again, so there is no page line
    // while downloading. paginaActual() gives 1 until a page has been reported.
    if (paginas_) {
        paginasVista_ =
            etiqueta(QStringLiteral("Página %1 de %2").arg(paginaActual()).arg(*paginas_), 11, true, titulo);
        paginasVista_->setObjectName(QStringLiteral("pdf-paginas"));
        lineas->addWidget(paginasVista_);
    }
    lineas->addStretch();
    // The title takes all the spare width, which pushes the buttons that follow to the right edge.
    fila->addWidget(titulo, 1);

    // Makes the zoom button, which shows the percentage and fits the width when clicked. This
    // local name hides the static method porcentaje, hence the qualified call inside. A dash
    // stands there until listo_ is set; later changes arrive through alCambiarZoom without a new
    // bar.
    auto porcentaje = [this] {
        zoomVista_ = new QToolButton(barra_);
        zoomVista_->setObjectName(QStringLiteral("pdf-zoom"));
        zoomVista_->setText(listo_ ? VisorPdfDialog::porcentaje(zoom()) : QStringLiteral("—"));
        zoomVista_->setMinimumSize(52, 44);
        zoomVista_->setToolTip(QStringLiteral("Ajustar al ancho (Ctrl 0)"));
        zoomVista_->setAccessibleName(QStringLiteral("Zoom actual. Tocar para ajustar al ancho"));
        zoomVista_->setAutoRaise(true);
        zoomVista_->setFocusPolicy(Qt::NoFocus);
        QFont letra = zoomVista_->font();
        letra.setPixelSize(12);
        zoomVista_->setFont(letra);
        connect(zoomVista_, &QToolButton::clicked, this, &VisorPdfDialog::_ajustarAlAncho);
        return zoomVista_;
    };
    if (barraAncha_) {
        // Zoom controls appear only once the bytes are in memory. Saving and opening elsewhere are
        // offered regardless, since both can work from the address alone.
        if (descargado()) {
            QToolButton* alejar = boton(QStringLiteral("Alejar (Ctrl −)"), "remove", "pdf-alejar");
            connect(alejar, &QToolButton::clicked, this, &VisorPdfDialog::_alejar);
            fila->addWidget(alejar);
            fila->addWidget(porcentaje());
            QToolButton* acercar = boton(QStringLiteral("Acercar (Ctrl +)"), "add", "pdf-acercar");
            connect(acercar, &QToolButton::clicked, this, &VisorPdfDialog::_acercar);
            fila->addWidget(acercar);
            fila->addSpacing(8);
        }
        QToolButton* bajar = boton(QStringLiteral("Descargar"), "download", "pdf-descargar");
        connect(bajar, &QToolButton::clicked, this, &VisorPdfDialog::_descargar);
        fila->addWidget(bajar);
        QToolButton* afuera = boton(QStringLiteral("Abrir en otra app"), "open_in_new", "pdf-abrir-afuera");
        connect(afuera, &QToolButton::clicked, this, &VisorPdfDialog::_abrirAfuera);
        fila->addWidget(afuera);
    } else {
        // In the narrow bar only the percentage stays in view; zooming in and out move to the menu
        // that menuMas builds.
        if (descargado()) fila->addWidget(porcentaje());
        QToolButton* mas = boton(QStringLiteral("Más opciones"), "more_vert", "pdf-mas");
        connect(mas, &QToolButton::clicked, this, &VisorPdfDialog::menuMas);
        fila->addWidget(mas);
    }
    // The bar must go in at index 0, because on a rebuild the body is already in the column and
    // appending would put the bar beneath it. A child added to a visible parent stays hidden until
    // it is shown, hence the call to show().
    columna_->insertWidget(0, barra_);
    barra_->show();
    barraDescargada_ = descargado();
}

// The narrow toolbar's menu; each choice runs after the menu has closed.
void VisorPdfDialog::menuMas() {
    auto* menu = new MenuConPeligro(this);
    menu->setObjectName(QStringLiteral("pdf-menu-mas"));
    // The menu is made anew for each opening and frees itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setRanuraDeIconos(RanuraDeColor::textoSecundario);
    // Adds one entry that runs a method of the viewer. The zero timer puts the call off to the
    // next turn of the event loop, and the guarded pointer covers a viewer destroyed in between.
    // The inner lambdas copy what they need because this helper is gone by the time an entry is
    // chosen.
    auto opcion = [this, menu](const QString& texto, const char* clave, NombreDeIcono icono,
                               void (VisorPdfDialog::*accion)()) {
        QAction* a = menu->agregar(texto, QString::fromLatin1(clave), QString::fromLatin1(clave), false, icono);
        QPointer<VisorPdfDialog> yo(this);
        connect(a, &QAction::triggered, this, [yo, accion] {
            QTimer::singleShot(0, yo, [yo, accion] {
                if (yo) (yo.data()->*accion)();
            });
        });
    };
    // The same condition as in armarBarra: without the downloaded bytes there is nothing to zoom.
    if (descargado()) {
        opcion(QStringLiteral("Acercar"), "pdf-menu-acercar", NombreDeIcono("zoom_in"), &VisorPdfDialog::_acercar);
        opcion(QStringLiteral("Alejar"), "pdf-menu-alejar", NombreDeIcono("zoom_out"), &VisorPdfDialog::_alejar);
        opcion(QStringLiteral("Ajustar al ancho"), "pdf-menu-ajustar", NombreDeIcono("fit_screen"),
               &VisorPdfDialog::_ajustarAlAncho);
        menu->addSeparator();
    }
    opcion(QStringLiteral("Descargar"), "pdf-menu-descargar", NombreDeIcono("download"), &VisorPdfDialog::_descargar);
    opcion(QStringLiteral("Abrir en otra app"), "pdf-menu-abrir-afuera", NombreDeIcono("open_in_new"),
           &VisorPdfDialog::_abrirAfuera);
    // The menu opens against the "pdf-mas" button. If it is not found, the menu opens just under
    // the bar, 200 px in from the right edge: for a viewer 400 px wide, at (200, 44).
    QWidget* ancla = findChild<QWidget*>(QStringLiteral("pdf-mas"));
    if (ancla) {
        menu->abrirDentroDeLaVentana(QRect(ancla->mapToGlobal(QPoint(0, 0)), ancla->size()));
    } else {
        menu->abrirEnElPunto(mapToGlobal(QPoint(width() - 200, 44)));
    }
}

// Builds the page shown in place of a document; the stretches above and below keep it in the
// middle. The caller adds it to the column and shows it. "Reintentar" is offered for a failed
// download only, not for a document that cannot be displayed.
QWidget* VisorPdfDialog::sinVista(const QString& mensaje, bool conReintento) {
    auto* vista = new QWidget(this);
    vista->setObjectName(QStringLiteral("pdf-sin-vista"));
    auto* columna = new QVBoxLayout(vista);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(12);
    columna->addStretch();
    auto* icono = etiqueta(QStringLiteral("PDF"), 28, true, vista);
    icono->setAlignment(Qt::AlignCenter);
    columna->addWidget(icono);
    auto* texto = etiqueta(mensaje, 14, false, vista);
    texto->setObjectName(QStringLiteral("pdf-mensaje"));
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    columna->addWidget(texto);
    auto* botones = new QHBoxLayout();
    botones->setSpacing(8);
    botones->addStretch();
    if (conReintento) {
        auto* reintentar = new QPushButton(QStringLiteral("Reintentar"), vista);
        reintentar->setObjectName(QStringLiteral("pdf-reintentar"));
        reintentar->setProperty("estilo", QStringLiteral("texto"));
        // _bajar replaces this very page while the click is still being handled, which works
        // because vaciar defers the deletion.
        connect(reintentar, &QPushButton::clicked, this, &VisorPdfDialog::_bajar);
        botones->addWidget(reintentar);
    }
    auto* abrir = new QPushButton(QStringLiteral("Abrir en otra app"), vista);
    abrir->setIcon(tolvan::icono("open_in_new", RanuraDeColor::sobreAcento, abrir));
    abrir->setObjectName(QStringLiteral("pdf-sin-vista-abrir"));
    abrir->setProperty("estilo", QStringLiteral("relleno"));
    // Serves both failures: a damaged document is handed over from the bytes already in memory,
    // while a failed download is opened by its address.
    connect(abrir, &QPushButton::clicked, this, &VisorPdfDialog::_abrirAfuera);
    botones->addWidget(abrir);
    botones->addStretch();
    columna->addLayout(botones);
    columna->addStretch();
    return vista;
}

// Picks the body from the state, and the order of the tests matters. A damaged document still has
// its bytes, so danado_ comes first; otherwise the last branch would load the same data again.
// Clearing componente_ makes _hayDocumento() false until a new view exists, which stops zoom and
// page commands.
void VisorPdfDialog::armarCuerpo() {
    vaciar(cuerpo_);
    progresoVista_ = nullptr;
    componente_ = nullptr;
    if (danado_) {
        cuerpo_ = sinVista(
            QString::fromUtf8("Este PDF no se puede mostrar acá (puede estar dañado o tener contraseña)."), false);
    } else if (error_) {
        // The reason is empty when the failure was not a FalloDeDescarga, and the general message
        // is used then.
        cuerpo_ = sinVista(motivo_.isEmpty() ? QStringLiteral("No se pudo bajar el PDF") : motivo_, true);
    } else if (!bytes_) {
        cuerpo_ = new QWidget(this);
        cuerpo_->setObjectName(QStringLiteral("pdf-bajando"));
        auto* columna = new QVBoxLayout(cuerpo_);
        columna->addStretch();
        progresoVista_ = new QProgressBar(cuerpo_);
        progresoVista_->setFixedSize(220, 4);
        progresoVista_->setTextVisible(false);
        // Progress is a fraction shown in thousandths: 0.25 becomes 250 of 1000.
        if (progreso_) {
            progresoVista_->setRange(0, 1000);
            progresoVista_->setValue(static_cast<int>(*progreso_ * 1000));
        } else {
            // An empty range makes the bar show a busy animation, for as long as no progress has
            // been reported.
            progresoVista_->setRange(0, 0);
        }
        columna->addWidget(progresoVista_, 0, Qt::AlignHCenter);
        columna->addSpacing(8);
        auto* texto = etiqueta(QStringLiteral("Bajando el PDF…"), 13, true, cuerpo_);
        columna->addWidget(texto, 0, Qt::AlignHCenter);
        columna->addStretch();
    } else {
        // A QByteArray shares its data, so this copy is cheap, and the builder below keeps the
        // document alive without reading bytes_ later.
        const QByteArray bytes = *bytes_;
        QPointer<VisorPdfDialog> yo(this);
        // The builder may run after the viewer is gone, so it holds a guarded pointer and checks
        // it before connecting anything.
        auto* carga = new CargaDiferida(
            bibVisorPdf(),
            [yo, bytes](QWidget* parent) -> QWidget* {
                QWidget* vista = registroDeVistas().crear(QStringLiteral("visor.pdf"), parent);
                if (!vista || !yo) return vista;
                VisorPdfDialog* visor = yo.data();
                // The view is known here only as a QWidget, so its signals are connected by their
                // text. A signature that does not match compiles and only gives a warning at run
                // time.
                connect(vista, SIGNAL(listo(int)), visor, SLOT(alListo(int)));
                connect(vista, SIGNAL(fallido()), visor, SLOT(alFallar()));
                connect(vista, SIGNAL(paginaCambiada(int)), visor, SLOT(alCambiarPagina(int)));
                connect(vista, SIGNAL(zoomCambiado(double)), visor, SLOT(alCambiarZoom(double)));
                connect(vista, SIGNAL(dobleToque(QPointF)), visor, SLOT(alDobleToque(QPointF)));
                connect(vista, SIGNAL(tamanoCambiado(QSizeF, QSizeF)), visor, SLOT(alCambiarTamano(QSizeF, QSizeF)));
                // Set before the document is handed over, since the slots reach the view through
                // componente_.
                visor->componente_ = vista;
                vista->setProperty("fondo", visor->palette().color(QPalette::Window));
                // The bytes go in last: by then the connections, componente_ and the background
                // are in place for whatever loading sets off.
                vista->setProperty("pdf", bytes);
                return vista;
            },
            {}, this);
        carga->setObjectName(QStringLiteral("pdf-carga"));
        cuerpo_ = carga;
    }
    columna_->addWidget(cuerpo_, 1);
    cuerpo_->show();
}

}  // namespace tolvan
