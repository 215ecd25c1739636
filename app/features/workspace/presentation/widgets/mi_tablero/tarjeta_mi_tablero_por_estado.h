#pragma once

// The card of a task on My board kept by state (`_TarjetaMiTableroPorEstado`): the group
// board's task card and, when the task stands in another column on its group's board than
// on My board, the note of that column under it (`_NotaColumnaDelEquipo`), both on one
// raised surface. The card takes the pointer as one piece: a tap opens the task
// (`alAbrir`), and a long press, whoever listens to the card's events, moves it.

#include "features/workspace/domain/models/columna_de_tarea.h"
#include "features/workspace/presentation/viewmodels/task_card_data.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace tolvan {

class TaskCard;
struct FuentesDeTarjeta;

// One line: a small square and "En <board>: <column>", cut with an ellipsis.
class _NotaColumnaDelEquipo final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAlto = 22;

    explicit _NotaColumnaDelEquipo(ColumnaDeTarea columna, QWidget* parent = nullptr);
    QString texto() const { return texto_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString texto_;
};

class _TarjetaMiTableroPorEstado final : public QWidget {
    Q_OBJECT

public:
    struct Datos {
        QString taskId;
        TaskCardData tarjeta;
        std::optional<ColumnaDeTarea> notaDelEquipo;
        bool ocupada = false;
    };

    explicit _TarjetaMiTableroPorEstado(Datos datos, QWidget* parent = nullptr);

    // The piece's height at that width from the card's cheap estimate (the note adds its
    // line), without making it.
    static int altoEstimado(const Datos& datos, int ancho, const FuentesDeTarjeta& fuentes);

    TaskCard* tarjeta() const { return tarjeta_; }
    _NotaColumnaDelEquipo* nota() const { return nota_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void alAbrir();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TaskCard* tarjeta_;
    _NotaColumnaDelEquipo* nota_ = nullptr;
    bool presionada_ = false;
};

}  // namespace tolvan
