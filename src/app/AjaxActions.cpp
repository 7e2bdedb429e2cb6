// AjaxActions.cpp
//
// The reply's actions: "action" plus up to ten named values, and the uniform
// "show-error" action that every failure reaches the user interface as.
#include "app/AjaxActions.h"

#include <utility>

#include "util/GenericTreeElement.h"
#include "util/Log.h"

// Replaces the contents of action with a new object whose "action" is actionName. The ten key and
// value slots are optional. A slot is written only when its key is non-empty and its value pointer
// is non-null, so a value with an empty key is dropped without notice.
void MakeAction(GenericTreeElement& action, std::string actionName, std::string key1, GenericTreeElement* value1,
                std::string key2, GenericTreeElement* value2, std::string key3, GenericTreeElement* value3,
                std::string key4, GenericTreeElement* value4, std::string key5, GenericTreeElement* value5,
                std::string key6, GenericTreeElement* value6, std::string key7, GenericTreeElement* value7,
                std::string key8, GenericTreeElement* value8, std::string key9, GenericTreeElement* value9,
                std::string key10, GenericTreeElement* value10)
{
    action = GenericTreeElement(GENERIC_TREE_OBJECT);
    action.SetObjectPropertyS("action", actionName);
    // Pointers to the ten parameters let a single loop handle every slot in order.
    const std::pair<const std::string*, GenericTreeElement*> pairs[] = {
        {&key1, value1}, {&key2, value2}, {&key3, value3}, {&key4, value4}, {&key5, value5},
        {&key6, value6}, {&key7, value7}, {&key8, value8}, {&key9, value9}, {&key10, value10},
    };
    for (const auto& pair : pairs)
        if (!pair.first->empty() && pair.second)
            action.SetObjectPropertyE(*pair.first, *pair.second);
}

// Builds the action with MakeAction and appends it to the reply's actions array, moving it in.
void AddAction(GenericTreeElement& actions, std::string actionName, std::string key1, GenericTreeElement* value1,
               std::string key2, GenericTreeElement* value2, std::string key3, GenericTreeElement* value3,
               std::string key4, GenericTreeElement* value4, std::string key5, GenericTreeElement* value5,
               std::string key6, GenericTreeElement* value6, std::string key7, GenericTreeElement* value7,
               std::string key8, GenericTreeElement* value8, std::string key9, GenericTreeElement* value9,
               std::string key10, GenericTreeElement* value10)
{
    GenericTreeElement action;
    MakeAction(action, actionName, key1, value1, key2, value2, key3, value3, key4, value4, key5, value5, key6, value6,
               key7, value7, key8, value8, key9, value9, key10, value10);
    actions.PushArrayElement(std::move(action));
}

void AddAction(GenericTreeElement& actions, const std::string& actionName, const std::string& key,
               GenericTreeElement&& value)
{
    GenericTreeElement action;
    MakeAction(action, actionName);
    // The value is moved into the object, not copied, so the caller's element should not be used
    // afterwards.
    action.SetObjectPropertyE(key, std::move(value));
    actions.PushArrayElement(std::move(action));
}

// Logs the message every time it is called. "showAsHtml" is present only when a pointer is given
// and holds that bool. "isInternalError" is written only when it is true, so a user-level error
// has no such key.
void MakeShowErrorAction(GenericTreeElement& action, std::string message, bool* showAsHtml, bool isInternalError)
{
    PrintError("MakeShowErrorAction(): " + message);
    MakeAction(action, "show-error");
    action.SetObjectPropertyS("message", message);
    if (showAsHtml)
        action.SetObjectPropertyB("showAsHtml", *showAsHtml);
    if (isInternalError)
        action.SetObjectPropertyB("isInternalError", true);
}

// Logs the message here and again in MakeShowErrorAction, so each error appears twice in the log,
// with each function's prefix.
void AddShowErrorAction(GenericTreeElement& actions, std::string message, bool* showAsHtml, bool isInternalError)
{
    PrintError("AddShowErrorAction(): " + message);
    GenericTreeElement action;
    MakeShowErrorAction(action, message, showAsHtml, isInternalError);
    actions.PushArrayElement(action);
}
