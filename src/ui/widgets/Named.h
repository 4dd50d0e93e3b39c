// Controls keep the names of their role as objectName, so tests and styles
// find them.
#pragma once

#include <QString>
#include <QToolButton>

namespace sonaro::ui {

template <class T>
T* Named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

template <class T>
T* Named(T* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// A tool button that shows its text (transport and tool bars).
inline QToolButton* TextButton(QWidget* parent, const QString& name) {
    auto* b = Named(new QToolButton(parent), name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace sonaro::ui
