// AjaxActions.h
//
// Building the actions of an AJAX reply: an object with "action" and up to
// ten named values, and the uniform "show-error" action.
#pragma once

#include <string>

class GenericTreeElement;

void MakeAction(GenericTreeElement& action, std::string actionName, std::string key1 = "",
                GenericTreeElement* value1 = nullptr, std::string key2 = "", GenericTreeElement* value2 = nullptr,
                std::string key3 = "", GenericTreeElement* value3 = nullptr, std::string key4 = "",
                GenericTreeElement* value4 = nullptr, std::string key5 = "", GenericTreeElement* value5 = nullptr,
                std::string key6 = "", GenericTreeElement* value6 = nullptr, std::string key7 = "",
                GenericTreeElement* value7 = nullptr, std::string key8 = "", GenericTreeElement* value8 = nullptr,
                std::string key9 = "", GenericTreeElement* value9 = nullptr, std::string key10 = "",
                GenericTreeElement* value10 = nullptr);

void AddAction(GenericTreeElement& actions, std::string actionName, std::string key1 = "",
               GenericTreeElement* value1 = nullptr, std::string key2 = "", GenericTreeElement* value2 = nullptr,
               std::string key3 = "", GenericTreeElement* value3 = nullptr, std::string key4 = "",
               GenericTreeElement* value4 = nullptr, std::string key5 = "", GenericTreeElement* value5 = nullptr,
               std::string key6 = "", GenericTreeElement* value6 = nullptr, std::string key7 = "",
               GenericTreeElement* value7 = nullptr, std::string key8 = "", GenericTreeElement* value8 = nullptr,
               std::string key9 = "", GenericTreeElement* value9 = nullptr, std::string key10 = "",
               GenericTreeElement* value10 = nullptr);

// The same with one value, taken over rather than copied: for a large value
// built for this action alone (a record's details).
void AddAction(GenericTreeElement& actions, const std::string& actionName, const std::string& key,
               GenericTreeElement&& value);

// "show-error" with "message"; "showAsHtml" only when given; "isInternalError"
// true only when set.
void MakeShowErrorAction(GenericTreeElement& action, std::string message, bool* showAsHtml, bool isInternalError);
void AddShowErrorAction(GenericTreeElement& actions, std::string message, bool* showAsHtml, bool isInternalError);
