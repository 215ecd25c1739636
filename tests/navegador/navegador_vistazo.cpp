// Shows the by-state navigator of a phone in one state and theme, to look at it by eye:
//   navegador_vistazo <state> light|dark|high_contrast
// "pestanas" a column's page of a state paged by column, its tab centred in the row and the
// closed states beside it, "todas" the state's all-columns page in sections (the first page), "borde" a card held at the right edge of a page while
// the pages turn under it, "muchas" a page of 500 tasks scrolled half-way.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and take
// a screenshot (scripts/screens does both).

#include "core/clock.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/viewmodels/task_card_data.h"
#include "features/workspace/presentation/widgets/navegador/fila_del_navegador.h"
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace tolvan;

namespace {

const char* const kTitulos[] = {"Revisar la lista de precios del catálogo nuevo", "Llamar al proveedor de envases",
                                "Corregir el cálculo de impuestos en el carrito", "Diseñar la nueva etiqueta",
                                "Enviar las facturas de marzo"};

TaskCardData datosDe(const QString& clave) {
    TaskCardData d;
    const int n = clave.mid(1).toInt();
    d.title = QString::fromUtf8(kTitulos[n % 5]);
    if (n % 3 == 0) d.notes = QStringLiteral("Faltan las páginas de ayuda.");
    d.chatName = n % 2 ? QStringLiteral("Tienda web") : QStringLiteral("Compras");
    d.progress = (n % 4) / 4.0;
    d.subtasksDone = n % 3;
    d.subtasksTotal = n % 3 ? 3 : 0;
    d.important = n % 7 == 1;
    return d;
}

class Anfitrion final : public AnfitrionDelNavegador {
public:
    QWidget* tarjeta(const QString& clave, QWidget* padre) override {
        TaskCard::Opciones o;
        o.taskId = clave;
        return new TaskCard(datosDe(clave), o, padre);
    }
    std::optional<int> altoEstimado(const QString& clave, int ancho) const override {
        return int(std::ceil(altoDeTarjeta(datosDe(clave), ancho, fuentes_)));
    }
    std::pair<QString, QString> vacio(TaskWorkflow estado, const ColumnaNav<QString>* columna) const override {
        return {QStringLiteral("No hay tareas en ") + (columna ? columna->nombre : estado.etiqueta()),
                QStringLiteral("Creá una con \"Nueva tarea\" o mové una desde otra columna.")};
    }
    bool puedeMover(const QString&) const override { return true; }
    bool puedeSoltar(const QString&, TaskWorkflow, const std::optional<QString>&) const override { return true; }
    QCoro::Task<bool> moverAlDeslizar(QString, TaskWorkflow, std::optional<QString>) override { co_return true; }

private:
    FuentesDeTarjeta fuentes_ = FuentesDeTarjeta::de(QApplication::font());
};

std::vector<QString> claves(int desde, int n) {
    std::vector<QString> r;
    for (int i = desde; i < desde + n; ++i) r.push_back(QStringLiteral("t%1").arg(i));
    return r;
}

std::vector<EstadoPorClaves> estados(bool muchas) {
    if (muchas)
        return {{TaskWorkflow::pending, {{"p", "Pendiente", claves(0, 2), false}}, false},
                {TaskWorkflow::active, {{"a", "Activa", claves(2, 500), false}}, false},
                {TaskWorkflow::completed, {{"r", "Realizada", claves(600, 1), false}}, false}};
    return {{TaskWorkflow::pending, {{"p", "Pendiente", claves(0, 3), false}}, false},
            {TaskWorkflow::active,
             {{"base:active", "Activa", claves(3, 2), true},
              {"x1", "En revisión", claves(5, 3), false},
              {"x2", "Para probar con el equipo de ventas", {}, false},
              {"x3", "Esperando respuesta", claves(8, 1), false}},
             true},
            {TaskWorkflow::completed, {{"r", "Realizada", claves(9, 2), false}}, false}};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("pestanas");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);

    ManualClock reloj;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    auto* vista = new VistaPorEstado(std::make_shared<Anfitrion>(), {"", 96, true, true}, &window, &reloj);
    window.resize(420, 820);
    vista->setGeometry(0, 0, 420, 820);
    vista->reconstruir(estados(estado == QLatin1String("muchas")), QStringLiteral("g"));
    window.move(0, 0);
    window.show();
    QTimer::singleShot(300, &window, [&] {
        // The page animations run on the program's clock: it is moved past their end.
        if (estado == QLatin1String("pestanas")) {
            vista->irA({TaskWorkflow::active, QStringLiteral("x1")});
            reloj.advance(300);
        }
        if (estado == QLatin1String("muchas"))
            if (auto* pagina = vista->findChild<QScrollArea*>(QStringLiteral("lista-active-todas")))
                pagina->verticalScrollBar()->setValue(pagina->verticalScrollBar()->maximum() / 2);
        if (estado == QLatin1String("borde")) {
            vista->irA({TaskWorkflow::active, QStringLiteral("x1")});
            QCoreApplication::processEvents();
            // The first card, held and carried to the right edge for one page turn.
            if (auto* fila = vista->findChild<FilaDelNavegador*>(QStringLiteral("tarea-t5"))) {
                QWidget* tarjeta = fila->tarjeta();
                QTest::mousePress(tarjeta, Qt::LeftButton, Qt::NoModifier, tarjeta->rect().center());
                reloj.advance(500);
                const QPoint centro = tarjeta->mapTo(vista, tarjeta->rect().center());
                for (int x = centro.x(); x <= vista->width() - 12; x += 20) QTest::mouseMove(vista, {x, centro.y()});
                QTest::mouseMove(vista, {vista->width() - 12, centro.y()});
                reloj.advance(VistaPorEstado::kMsDeBorde);
                reloj.advance(300);  // the turn's animation ends before the next turn
                QCoreApplication::processEvents();
            }
        }
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
