/*
 * Shows the starred messages as a scrolling list of rows, or a loading sign or an empty notice in
 * its place. Showing the panel asks the controller to load, and the controller's change signal
 * leads to actualizar, which picks the page and rebuilds the rows only when their content differs.
 * A tap on a row leaves as abrirPedido, while its flower button asks the controller to take the
 * star off and shows an error as a toast. Each row cuts its own preview to two lines as its width
 * changes.
 */
#include "features/workspace/presentation/widgets/lista/mensajes_destacados_panel.h"

#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"

#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/emoji/etiqueta_con_emojis.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/vistas/empty_state.h"
#include "core/ui/vistas/flor_destacado.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {
namespace {

QLabel* textoDeFila(const QString& texto, int px, QWidget* padre, bool secundaria) {
    auto* l = new EtiquetaConEmojis(texto, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    if (secundaria) l->setProperty("estilo", QStringLiteral("secundario"));
    // The label lets the mouse through, so a click on the text reaches the row, which is what
    // reports the tap.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// The flower button that takes the star off: the filled flower in the accent colour.
class BotonDeFlor : public QToolButton {
public:
    explicit BotonDeFlor(QWidget* parent) : QToolButton(parent) {
        setMinimumSize(44, 44);
        setProperty("estilo", QStringLiteral("icono"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        // The style's own button is painted first, so its background lies under the flower.
        QToolButton::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 20 px box centred in the button: at 44 px wide it runs from 12 to 32.
        const QRectF caja(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
        pintarFlor(p, caja, TolvanColorsX::colors(this).acento, true);
    }
};

// What of `vista` fits after "autor: " in two lines of `ancho`: all of it, or its start with
// an ellipsis at the end of the second line.
QString vistaEnDosLineas(const QString& autor, const QString& vista, const QFont& fuente, int ancho) {
    // Before the first layout there is no width to measure with, so the text goes back whole.
    if (ancho <= 0) return vista;
    const QString prefijo = autor + QStringLiteral(": ");
    // The author takes up room on the first line, so both are measured together and the prefix is
    // taken off again at the end.
    const QString todo = prefijo + vista;
    QTextLayout layout(todo, fuente);
    QTextOption opcion;
    // A word longer than the line, such as a link, is broken inside, so it cannot pass for a
    // single overlong line that fits.
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opcion);
    layout.setFormats(formatosDeEmojis(todo));
    layout.beginLayout();
    int segunda = -1;
    bool cabe = true;
    for (int n = 0;; ++n) {
        QTextLine linea = layout.createLine();
        if (!linea.isValid()) break;
        linea.setLineWidth(ancho);
        if (n == 1) segunda = linea.textStart();
        if (n == 2) {
            cabe = false;
            break;
        }
    }
    layout.endLayout();
    if (cabe) return vista;
    // The first line stays as it was wrapped, and all from the start of the second is shortened to
    // one line, a pixel under the full width. If the second line starts at character 40, the first
    // 40 are kept and the cut works on the rest. `segunda` is set by now, as a third line implies
    // a second.
    const QString cortado = todo.left(segunda) + recortarConEmojis(todo.mid(segunda), fuente, ancho - 1);
    // In a very narrow column the cut can fall inside the author's name. With the 5 characters of
    // "Ana: " and only 3 left, mid(3) gives an empty preview.
    return cortado.mid(std::min(prefijo.size(), cortado.size()));
}

}  // namespace

// ---- One entry ----

FilaDestacado::FilaDestacado(const MensajeDestacado& entrada, const QString& nombreDelChat, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("destacado-") + entrada.messageId);
    // Lets Tab reach the row, so that keyPressEvent can open it without a mouse.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row as the pointer enters and leaves, which paintEvent needs for its
    // hover background.
    setAttribute(Qt::WA_Hover);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(16, 12, 4, 12);
    fila->setSpacing(8);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(8);
    nombre_ = textoDeFila(nombreDelChat, 14, this, false);
    QFont fuerte = nombre_->font();
    fuerte.setWeight(QFont::DemiBold);
    nombre_->setFont(fuerte);
    nombre_->setMinimumWidth(0);
    // A long chat name is squeezed rather than widening the row, and the date beside it keeps its
    // place.
    nombre_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    arriba->addWidget(nombre_, 1);
    const QString fecha = chatListLabel(entrada.fechaMs());
    if (!fecha.isEmpty()) arriba->addWidget(textoDeFila(fecha, 12, this, true));
    textos->addLayout(arriba);
    const TolvanColors c = TolvanColorsX::colors(parent);
    autor_ = textoDeFila(QString(), 13, this, true);
    autor_->setWordWrap(true);
    autor_->setTextFormat(Qt::RichText);
    // Room for two lines and 4 px to spare: a line spacing of 16 gives 36.
    autor_->setMaximumHeight(QFontMetrics(autor_->font()).lineSpacing() * 2 + 4);
    // The preview reads as the chat list's does: without the markdown marks.
    autorDeLaVista_ = entrada.autor();
    // This stays whole for the row's lifetime. Each cut starts from it and not from the text on
    // show, so a row that widens gets its words back.
    vista_ = textoSinMarcas(entrada.vistaPrevia());
    colorDelAutor_ = c.texto;
    mostrarVista(vista_);
    // The label's own text is HTML and may be cut, so the full plain text is kept beside it for
    // textoDelAutor and the accessible name.
    autor_->setProperty("textoPlano", QString(autorDeLaVista_ + QStringLiteral(": ") + vista_));
    // Cut to two lines, with an ellipsis, whenever its width changes.
    autor_->installEventFilter(this);
    textos->addWidget(autor_);
    // The texts keep to the top of the row, which the 44 px button makes taller than one line.
    textos->addStretch();
    fila->addLayout(textos, 1);
    auto* quitar = new BotonDeFlor(this);
    quitar->setObjectName(QStringLiteral("destacado-quitar-") + entrada.messageId);
    quitar->setToolTip(QStringLiteral("Quitar destacado"));
    quitar->setAccessibleName(QStringLiteral("Quitar destacado"));
    connect(quitar, &QToolButton::clicked, this, &FilaDestacado::quitarPedido);
    fila->addWidget(quitar, 0, Qt::AlignTop);
    // Has to follow the setting of "textoPlano", which it reads.
    setAccessibleName(nombreDelChat + QStringLiteral(", ") + autor_->property("textoPlano").toString());
}

QString FilaDestacado::textoDelNombre() const { return nombre_->text(); }

void FilaDestacado::mostrarVista(const QString& vista) {
    mostrada_ = vista;
    // All three values go into one arg() call, which replaces the markers in a single pass;
    // chained calls would also replace a "%3" that a name or message happens to contain.
    autor_->setText(QStringLiteral("<span style=\"color:%1; font-weight:500\">%2: </span>%3")
                        .arg(colorDelAutor_.name(), htmlConEmojis(autorDeLaVista_), htmlConEmojis(vista)));
}

QString FilaDestacado::vistaMostrada() const { return mostrada_; }

bool FilaDestacado::eventFilter(QObject* objeto, QEvent* evento) {
    // The cut changes with the width only; setText's own height changes come back here too.
    if (objeto == autor_ && evento->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(evento)->size().width() != static_cast<QResizeEvent*>(evento)->oldSize().width()) {
        // Measured in the author's heavier weight, so the label's own wrapping never needs a
        // third line.
        QFont fuente = autor_->font();
        fuente.setWeight(QFont::Medium);
        const QString vista = vistaEnDosLineas(autorDeLaVista_, vista_, fuente, autor_->contentsRect().width());
        // The text is set only when the cut comes out different, which spares the label a new
        // layout for each pixel of a drag.
        if (vista != mostrada_) mostrarVista(vista);
    }
    // The event is not consumed, so the label still handles its own resize.
    return QWidget::eventFilter(objeto, evento);
}

QString FilaDestacado::textoDelAutor() const { return autor_->property("textoPlano").toString(); }

void FilaDestacado::mouseReleaseEvent(QMouseEvent* e) {
    // The release must fall inside the row, so dragging off it before letting go cancels the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT tocada();
}

void FilaDestacado::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        Q_EMIT tocada();
        return;
    }
    QWidget::keyPressEvent(e);
}

void FilaDestacado::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvanColors c = TolvanColorsX::colors(this);
    // Keyboard focus gets the same background as the pointer, so the row that Enter would open can
    // be seen.
    if (underMouse() || hasFocus()) p.fillRect(rect(), c.superficieAlta);
    // The line under the row starts 16 from the left.
    p.fillRect(QRect(16, height() - 1, width() - 16, 1), c.divisor);
}

// ---- The panel ----

MensajesDestacadosPanel::MensajesDestacadosPanel(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(&controller) {
    setObjectName(QStringLiteral("left_destacados_panel"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    cuerpo_ = new QStackedWidget(this);
    cargando_ = new IndicadorDeCarga(cuerpo_, controller.clock());
    cargando_->setObjectName(QStringLiteral("destacados-cargando"));
    cuerpo_->addWidget(cargando_);
    auto* desplazable = new QScrollArea(cuerpo_);
    desplazable->setObjectName(QStringLiteral("lista-destacados"));
    desplazable->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so resizing the column resizes the rows and
    // makes them cut their previews again.
    desplazable->setWidgetResizable(true);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista_ = new QWidget(desplazable);
    lista_->setAutoFillBackground(false);
    filas_ = new QVBoxLayout(lista_);
    filas_->setContentsMargins(0, 0, 0, 0);
    filas_->setSpacing(0);
    // This stretch pushes the rows to the top and stays the last item: actualizar inserts before
    // it and never takes it out.
    filas_->addStretch(1);
    desplazable->setWidget(lista_);
    desplazable->viewport()->setAutoFillBackground(false);
    cuerpo_->addWidget(desplazable);
    desplazable_ = desplazable;
    EmptyState::Datos datos{QStringLiteral("No tenés mensajes destacados"),
                            QStringLiteral("Tocá Destacar en un mensaje para encontrarlo acá."),
                            QString(),
                            {},
                            {},
                            false,
                            [](QWidget* padre, int tamano, const QColor& color) -> QWidget* {
                                return new FlorDestacado(padre, tamano, color, false);
                            }};
    vacio_ = new EmptyState(std::move(datos), cuerpo_);
    vacio_->setObjectName(QStringLiteral("vacio-destacados"));
    cuerpo_->addWidget(vacio_);
    columna->addWidget(cuerpo_, 1);
    connect(&controller, &WorkspaceController::cambiado, this, &MensajesDestacadosPanel::actualizar);
    // The signal covers later changes only, so the first state is drawn by hand.
    actualizar();
}

void MensajesDestacadosPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Each showing asks for the list once its first frame is drawn, if it is still shown.
    QTimer::singleShot(0, this, [this] {
        // By the time this runs the panel may be hidden again or the controller disposed, so both
        // are checked here and not in showEvent.
        if (!isVisible() || !controller_ || controller_->disposed()) return;
        // Nothing here waits for the result; the panel redraws when the controller signals a
        // change.
        auto carga = controller_->cargarDestacados();
        Q_UNUSED(carga);
    });
}

// Runs on each change signal of the controller, whatever changed. The page is chosen anew each
// time, but the rows are rebuilt only if their signature differs.
void MensajesDestacadosPanel::actualizar() {
    if (!controller_ || controller_->disposed()) return;
    const WorkspaceController& c = *controller_;
    const std::vector<MensajeDestacado> entradas = c.destacados();
    if (entradas.empty()) {
        // The loading sign needs a load in progress and a list not yet ready. Once
        // destacadosListos() is true, reloading an empty list keeps the empty notice instead of
        // flashing the sign.
        const bool esperando = !c.destacadosListos() && c.cargandoDestacados();
        cuerpo_->setCurrentWidget(esperando ? static_cast<QWidget*>(cargando_) : vacio_);
    } else {
        cuerpo_->setCurrentWidget(desplazable_);
    }
    QStringList firma;
    std::vector<QString> nombres;
    for (const MensajeDestacado& d : entradas) {
        QString nombre = c.nombreDeChatDestacado(d);
        if (nombre.trimmed().isEmpty()) nombre = QStringLiteral("Chat");
        // Six strings per entry, in order, so two entries make 12 and a mere change of order
        // counts too. Whatever a row shows or sends must be included, or a change in it would
        // leave the old row standing.
        firma << d.messageId << d.chatId << nombre << d.autor() << d.vistaPrevia()
              << QString::number(d.fechaMs().value_or(0));
        nombres.push_back(nombre);
    }
    // Returning here keeps the row widgets, and with them the keyboard focus. On a first run
    // without entries both lists are empty, and there are no rows to build.
    if (firma == firma_) return;
    firma_ = firma;
    // Stops at one item, the stretch: three rows make a count of 4 and three rounds.
    while (filas_->count() > 1) {
        QLayoutItem* item = filas_->takeAt(0);
        // takeAt hands the item over to the caller, and deleting an item does not delete its
        // widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    for (size_t i = 0; i < entradas.size(); ++i) {
        const MensajeDestacado& d = entradas[i];
        auto* fila = new FilaDestacado(d, nombres[i], lista_);
        // Copies for the lambdas, which outlive `entradas`: `d` refers into that local vector.
        const QString chatId = d.chatId;
        const QString messageId = d.messageId;
        connect(fila, &FilaDestacado::tocada, this,
                [this, chatId, messageId] { Q_EMIT abrirPedido(chatId, messageId); });
        connect(fila, &FilaDestacado::quitarPedido, this, [this, chatId, messageId] { _quitar(chatId, messageId); });
        // count() - 1 is the stretch's position, so each row lands just before it and the entries
        // keep their order: the first goes to 0, the second to 1.
        filas_->insertWidget(filas_->count() - 1, fila);
    }
}

// The ids are taken by value because the row that asked can be deleted by actualizar during the
// wait, along with the lambda that held them.
QCoro::Task<void> MensajesDestacadosPanel::_quitar(QString chatId, QString messageId) {
    if (!controller_) co_return;
    QPointer<MensajesDestacadosPanel> yo(this);
    // Looked up before the wait, while the panel surely exists. If there is none, an error goes
    // unshown.
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    auto pedido = controller_->quitarDestacado(chatId, messageId);
    const std::optional<QString> error = co_await pedido;
    // Success is silent. An error is also dropped when the panel was destroyed during the wait.
    if (!error || !yo || !toaster) co_return;
    OpcionesDeToast opciones;
    opciones.error = true;
    toaster->mostrar(*error, opciones);
}

}  // namespace tolvan
