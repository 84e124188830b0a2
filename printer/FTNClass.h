// Per-model flag object: whether a model has a ribbon and a screen, taken from the feature groups.
#pragma once

#include <QString>

#include <cstdint>

// Base of the per-model flag objects; created only through a descendant.
class TFTNClass {
public:
    virtual ~TFTNClass();

    TFTNClass(const TFTNClass&) = delete;
    TFTNClass& operator=(const TFTNClass&) = delete;

    QString GetModel() const;
    // Stores the model and recomputes the flags (through the virtual UpdateFlags).
    void SetModel(const QString& model);
    // IsRibbon and IsScreenFile from the groups of "FTNNo_IsRibbon" and "FTNNo_IsScreenFile".
    virtual void UpdateFlags();

    QString Model;                 // model name; empty until SetModel
    std::uint8_t IsRibbon = 1;     // 1 when the model is in the group of "FTNNo_IsRibbon"
    std::uint8_t IsScreenFile = 1; // 1 when the model is in the group of "FTNNo_IsScreenFile"

protected:
    TFTNClass() = default;  // the flags describe no model until a model is set
};
