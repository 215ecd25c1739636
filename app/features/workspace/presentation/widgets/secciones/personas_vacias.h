#pragma once

// `_PeopleEmpty`: what the people views show without anybody: "Cargando personas…" while a
// load runs, else the empty state with "Agregar un contacto".

#include <QWidget>

class QLabel;

namespace tolvan {

class EmptyState;

class _PeopleEmpty final : public QWidget {
    Q_OBJECT
public:
    explicit _PeopleEmpty(QWidget* parent = nullptr);
    void setLoading(bool loading);
    bool loading() const { return loading_; }

Q_SIGNALS:
    void onNuevoChat();

private:
    bool loading_ = false;
    QLabel* cargando_;
    EmptyState* vacio_;
};

}  // namespace tolvan
