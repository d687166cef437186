/*
 * Plain structs mirroring the columns of the profile, text, key assignment, light, macro and macro
 * event tables that the store functions fill and take.
 */
#pragma once

#include <string>

namespace kestry::store {

// Plain in-memory copies of database rows; every field is zero or empty after construction.
// Text is UTF-8.

struct ProfileRecord {
    int profileId = 0;
    std::string name;
    std::string app;
    int type = 0;
    int status = 0;
};

struct TextRecord {
    int textId = 0;
    std::string name;
    std::string content;
    int type = 0;
    int status = 0;
};

struct KeyAssignmentRecord {
    int keyId = 0;
    int profile = 0;
    int fnLayer = 0;
    int keyCode = 0;
    int layoutValue = 0;
    std::string layoutDesc;
    int macroType = 0;
    // Read by kind: for kinds 5, 9/10 and 11 it is a row id in the macro, extra-data or text
    // table.
    int macroValue = 0;
    int macroValue2 = 0;
    int macroValue3 = 0;
    std::string macroDesc;
};

struct LightRecord {
    int lightId = 0;
    int profile = 0;
    std::string name;
    int mode = 0;
    int brightness = 0;
    int speed = 0;
    int direction = 0;
    int colorful = 0;
    int colorIndex = 0;
    int colorValue = 0;
    int configFunc = 0;
    int reserved = 0;
    int status = 0;
};

struct MacroRecord {
    int macroId = 0;
    std::string name;
    int playType = 0;
    int playTimes = 0;
    int delayType = 0;
    int delayTime = 0;
};

struct MacroEventRecord {
    int recordId = 0;
    int macroId = 0;
    int type = 0;
    // Position within the macro; SaveMacro sets it to the row index, and events are listed in this
    // order.
    int recordIndex = 0;
    int value = 0;
    int delayTime = 0;
    // Holds the desc column of t_macrorecord.
    std::string description;
};

}  // namespace kestry::store
