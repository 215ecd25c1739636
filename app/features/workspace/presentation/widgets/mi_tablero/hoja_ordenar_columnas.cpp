/*
 * Shows a modal sheet whose list of columns is reordered by dragging. mostrarOrdenarColumnas opens
 * the sheet and builds its content, ListaOrdenarColumnas fills its rows from the controller's
 * snapshot and the saved order, and a drop comes back as the model's rowsMoved signal, which
 * soltar turns into a save. The rows are a copy of that data: a change signal from the controller
 * or the order, and the end of a drop, make them all again. The order object is held by reference,
 * so it must outlive the sheet.
 */
#include "features/workspace/presentation/widgets/mi_tablero/hoja_ordenar_columnas.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/acciones_de_columnas_propias.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {
namespace {

// The 14 px dot is centred in a 28 px pixmap (7 + 14 + 7), so the clear margin is part of the
// icon; at the list's 20 px icon size it shows about 10 px wide (14 * 20 / 28).
QIcon puntoDeColor(const QColor& color) {
    QPixmap p(28, 28);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(color);
    pintor.drawEllipse(QRectF(7, 7, 14, 14));
    return QIcon(p);
}

// The style frames the focused row's text alone, which leaves the row's icon outside the mark:
// the frame is drawn here around the whole row.
class FilaConFocoEntera final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class paints from a copy of the option with the focus flag cleared, so it draws no
    // frame of its own; the frame then goes on top, over the full opcion.rect. A row without focus
    // stops after the first step.
    void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        QStyleOptionViewItem sinFoco(opcion);
        sinFoco.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(p, sinFoco, indice);
        if (!(opcion.state & QStyle::State_HasFocus)) return;
        QStyleOptionFocusRect foco;
        // The qualified assignment copies just the part common to both option types, such as state
        // and palette; the focus option's own fields are set by hand.
        foco.QStyleOption::operator=(opcion);
        foco.rect = opcion.rect;
        // Some styles leave the frame out unless the state says the focus came from the keyboard,
        // so the flag is set for focus of any origin.
        foco.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup grupo =
            (opcion.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        foco.backgroundColor = opcion.palette.color(
            grupo, (opcion.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        const QWidget* vista = opcion.widget;
        QStyle* estilo = vista ? vista->style() : QApplication::style();
        estilo->drawPrimitive(QStyle::PE_FrameFocusRect, &foco, p, vista);
    }
};

}  // namespace

ListaOrdenarColumnas::ListaOrdenarColumnas(MobileWorkspaceController& controller, OrdenMiTablero& orden,
                                           QPointer<QWidget> aviso, QWidget* parent)
    : QListWidget(parent), controller_(&controller), orden_(orden), aviso_(std::move(aviso)) {
    setObjectName(QStringLiteral("ordenar-columnas"));
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(20, 20));
    setSpacing(2);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new FilaConFocoEntera(this));
    // rowsMoved gives the destination as a gap counted with the moved row still in place: with
    // rows A B C D, dragging A between C and D arrives as inicio 0 and destino 3, though A ends at
    // index 2. Selection is single, so one row moves at a time and inicio is enough to name it.
    connect(model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int inicio, int, const QModelIndex&, int destino) {
                if (!llenando_) soltar(inicio, destino);
            });
    connect(&controller, &MobileWorkspaceController::cambiado, this, &ListaOrdenarColumnas::llenar);
    connect(&orden_, &OrdenMiTablero::cambiado, this, &ListaOrdenarColumnas::llenar);
    llenar();
}

// Leaves the old rows in place when the controller is gone. Otherwise clear() deletes the items,
// so no QListWidgetItem pointer may be kept across a change signal.
void ListaOrdenarColumnas::llenar() {
    if (!controller_) return;
    // Keeps the rowsMoved handler from taking a move during the refill for a user's drop and
    // saving it.
    llenando_ = true;
    clear();
    const TolvanColors c = TolvanColorsX::colors(this);
    for (const ColumnaDeMiTablero& col : _columnasDeMiTablero(*controller_->foto(), orden_)) {
        auto* item = new QListWidgetItem(this);
        const QString nombre = col.nombre();
        // A column has to carry either propia or estado: the second branch dereferences estado
        // without a test.
        if (col.propia) {
            item->setText(nombre + QStringLiteral("\nColumna tuya"));
            item->setIcon(puntoDeColor(_colorDeColumna(c, *col.propia)));
        } else {
            const MilestoneState e = MilestoneState::base(c, *col.estado);
            item->setText(nombre);
            if (e.icon) item->setIcon(glifoDeTablero(*e.icon, e.colour));
        }
        item->setData(Qt::UserRole, col.clave());
        // The accessible name is the bare name, without the second line that own columns show.
        item->setData(Qt::AccessibleTextRole, nombre);
        item->setData(Qt::AccessibleDescriptionRole, QString(QStringLiteral("Arrastrar ") + nombre));
        // With the spacing of 2 on both sides a 56 px row takes 60 px, the figure multiplied for
        // the minimum height below: 5 columns ask for 300, 8 reach the limit of 480. The width of
        // 0 leaves the row's width to the view.
        item->setSizeHint(QSize(0, 56));
        // Without ItemIsDropEnabled a drop lands between rows, not on one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    // Every row shows when the window leaves room (the sheet stops at 80 % of it).
    setMinimumHeight(std::min(count() * 60, 480));
    llenando_ = false;
}

// `_guardarOrdenDeColumnas` is not awaited: successive drops each save their own order.
void ListaOrdenarColumnas::soltar(int viejo, int nuevo) {
    if (!controller_) return;
    // viejo and nuevo index the column list computed again here, not the rows, which the drop has
    // already rearranged. The two agree because the rows are refilled on each change signal of the
    // controller or the order; a further source of columns would need its signal connected too.
    auto copia = columnasReordenadas(_columnasDeMiTablero(*controller_->foto(), orden_), viejo, nuevo);
    // A QCoro::Task starts at once and runs on after t goes out of scope, so the save can outlast
    // this call.
    auto t = _guardarOrdenDeColumnas(controller_, std::move(copia), aviso_, orden_);
    // The rows are made again from the saved order once the move's own signal is over.
    QTimer::singleShot(0, this, &ListaOrdenarColumnas::llenar);
}

// The coroutine stays suspended while the sheet is open. orden is captured by reference and kept
// by the list, so it has to live until the sheet closes; controller and aviso are QPointers and
// turn null if their object dies.
QCoro::Task<void> mostrarOrdenarColumnas(QWidget* context, QPointer<MobileWorkspaceController> controller,
                                         OrdenMiTablero& orden) {
    if (!controller) co_return;
    QPointer<QWidget> aviso(context);
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.asa = true;
    o.clave = QStringLiteral("hoja-ordenar-columnas");
    auto contenido = [controller, aviso, &orden](QWidget* tarjeta) -> QWidget* {
        auto* cuerpo = new QWidget(tarjeta);
        auto* v = new QVBoxLayout(cuerpo);
        v->setContentsMargins(16, 8, 16, 16);
        v->setSpacing(8);
        auto* titulo = new QLabel(QStringLiteral("Ordenar columnas"), cuerpo);
        QFont f = titulo->font();
        f.setPixelSize(18);
        f.setWeight(QFont::DemiBold);
        titulo->setFont(f);
        v->addWidget(titulo);
        auto* linea = new QLabel(
            QString::fromUtf8("Arrastrá cada columna adonde quieras. Así se ven en la lista y en el tablero."), cuerpo);
        linea->setProperty("estilo", QStringLiteral("secundario"));
        linea->setWordWrap(true);
        v->addWidget(linea);
        v->addWidget(new ListaOrdenarColumnas(*controller, orden, aviso, cuerpo), 1);
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, o, contenido);
    auto cierre = capa->resultado();
    co_await cierre;
}

}  // namespace tolvan
