/*
 * Asks the user for a board and returns the answer as a coroutine result. The window's width
 * decides the form once, at opening: an anchored dropdown or a bottom sheet, with the same list
 * widget inside either. The list's signals close the modal layer with a value, and the awaiting
 * coroutine turns that value into a chosen board, My board or no choice. The recent boards are
 * loaded before the list is built and written only after a group board is chosen, so the list of
 * recents passed in must outlive the picker.
 */
#include "features/workspace/presentation/widgets/tableros/selector_de_tableros.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/lista_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/tableros_recientes.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

namespace {

// The sheet's drag handle, 36 × 4.
class Asa : public QWidget {
public:
    // The 20 px leave 8 above and 8 below the 4 px bar that paintEvent draws.
    explicit Asa(QWidget* parent) : QWidget(parent) { setFixedHeight(20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor color = TolvanColorsX::colors(this).textoSecundario;
        color.setAlphaF(0.4f);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(width() / 2.0 - 18, 8, 36, 4), 2, 2);
    }
};

// `_HojaDeTableros`: the handle and the title, above the list that goes in its layout.
QWidget* hojaDeTableros(QWidget* tarjeta) {
    // The layout must stay a QVBoxLayout: the picker casts it to that type to add the list below
    // the title.
    auto* hoja = new QWidget(tarjeta);
    auto* v = new QVBoxLayout(hoja);
    v->setContentsMargins(0, 0, 0, 8);
    v->setSpacing(0);
    v->addWidget(new Asa(hoja));
    auto* titulo = new QLabel(QStringLiteral("Cambiar de tablero"), hoja);
    titulo->setObjectName(QStringLiteral("selector-de-tableros-titulo-de-hoja"));
    QFont f = titulo->font();
    f.setPixelSize(17);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setContentsMargins(16, 4, 16, 4);
    v->addWidget(titulo);
    return hoja;
}

// The layer of the picker in a window of that size. The dropdown is an anchored menu whose
// anchor is a line just above the panel's place, so that it drops exactly there.
CapaModal::Opciones opcionesDeCapa(bool ancha, const QSizeF& ventana, const std::optional<QRectF>& ancla) {
    CapaModal::Opciones o;
    o.clave = QStringLiteral("selector-de-tableros");
    o.etiquetaDeBarrera = QStringLiteral("Cerrar el selector de tableros");
    if (ancha) {
        const GeometriaDelDesplegable g = geometriaDelDesplegable(ventana, ancla);
        o.forma = CapaModal::Forma::anclado;
        o.barrera = Qt::transparent;
        o.ancho = g.width;
        // For a panel whose top is 60 the anchor is a line of no height at y 56, as wide as the
        // panel.
        o.ancla = QRectF(g.left, g.top - 4, g.width, 0);
    } else {
        // As tall as its content: the content caps itself at 85 % of the window.
        o.forma = CapaModal::Forma::hoja;
        o.altoCompleto = true;
    }
    return o;
}

}  // namespace

QCoro::Task<std::optional<TableroElegido>> mostrarSelectorDeTableros(QWidget* context, std::optional<QString> actual,
                                                                     std::optional<QRectF> ancla,
                                                                     std::vector<GroupBoardSummary> tableros,
                                                                     int misAbiertas, TablerosRecientes* recientes) {
    TablerosRecientes& lista = recientes ? *recientes : TablerosRecientes::instancia();
    QPointer<QWidget> contexto(context);
    lista.cargar();
    // Covers a null `context` as well as one destroyed by now; nothing has been opened yet.
    if (!contexto) co_return std::nullopt;
    const bool ancha = AppBreakpoints::isDesktop(contexto->window()->width());
    ListaDeTableros::Datos datos{std::move(actual), std::move(tableros), lista.valor(), misAbiertas};
    const auto modo = ancha ? ListaDeTableros::Modo::desplegable : ListaDeTableros::Modo::hoja;
    const QSizeF ventana = contexto->window()->size();
    // A sheet in a window 800 high gets at most 680; the dropdown takes the limit its geometry
    // worked out.
    const double altoMaximo = ancha ? geometriaDelDesplegable(ventana, ancla).altoMaximo : ventana.height() * 0.85;
    // The list's data is moved out of `datos`, so this builder can fill one list only. Capturing
    // by reference holds because the coroutine's frame, with `datos` in it, stays alive while the
    // result is awaited.
    auto constructor = [&datos, modo, ancha, altoMaximo](QWidget* tarjeta) -> QWidget* {
        QWidget* hoja = ancha ? nullptr : hojaDeTableros(tarjeta);
        auto* cuerpo = new ListaDeTableros(modo, std::move(datos), hoja ? hoja : tarjeta);
        // The stretch of 1 gives the list the height left under the handle and the title.
        if (hoja) static_cast<QVBoxLayout*>(hoja->layout())->addWidget(cuerpo, 1);
        QObject::connect(cuerpo, &ListaDeTableros::elegido, cuerpo, [cuerpo](const QString& id, bool mio) {
            // My board closes with an empty list, a group board with a list of its id.
            if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(mio ? QStringList{} : QStringList{id});
        });
        QObject::connect(cuerpo, &ListaDeTableros::cierrePedido, cuerpo, [cuerpo] {
            if (CapaModal* capa = CapaModal::de(cuerpo)) capa->intentarSalir();
        });
        // The card takes the content's size hint bounded by its maximum.
        QWidget* contenido = hoja ? hoja : static_cast<QWidget*>(cuerpo);
        contenido->setMaximumHeight(static_cast<int>(altoMaximo));
        return contenido;
    };
    CapaModal* capa = CapaModal::abrir(contexto, opcionesDeCapa(ancha, ventana, ancla), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // An invalid value means no choice. My board's empty list is still a valid QVariant, so the
    // two stay apart and this test has to come before the one for emptiness.
    if (!valor.isValid()) co_return std::nullopt;
    const QStringList elegido = valor.toStringList();
    if (elegido.isEmpty()) co_return TableroElegido{};
    // My board has returned above, so just group boards enter the recent list.
    lista.registrar(elegido.front());
    co_return TableroElegido{elegido.front()};
}

// findChild searches the whole tree under the window, so `clave` should be unique there. A key
// that isn't found reaches the other overload as a null widget.
std::optional<QRectF> rectDe(const QString& clave, const QWidget* context) {
    if (!context) return std::nullopt;
    return rectDe(context->window()->findChild<QWidget*>(clave), context);
}

}  // namespace tolvan
