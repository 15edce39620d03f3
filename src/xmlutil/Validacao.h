// Checking a CF-e or cancellation file: first that it is well-formed XML, then every element against a
// schema, collecting each distinct reason.
#pragma once

#include "xmlutil/Esquema.h"

#include <filesystem>
#include <string>
#include <vector>

namespace xmlutil {

// Largest file checked against a schema. A CF-e the fiscal module accepts is at most 1,500 KB, and a
// schema-valid one cannot pass a few megabytes; far larger files would only cost time and memory.
constexpr unsigned long long TamanhoMaximoValidacao = 10ull * 1024 * 1024;

// True when the file loads as well-formed XML. Otherwise appends to ErrorMsg the parser's code, reason,
// line, position in the line and position in the file.
bool IsValidXMLFile(const std::filesystem::path &XmlFile, std::string &ErrorMsg);

// The reasons why the file does not meet the schema, in document order; a reason is not repeated while
// the elements that follow report the same one. Empty when the file is valid. When the file is not
// well-formed, too large, or the schema cannot be used, the list holds that one message.
std::vector<std::string> ValidarXmlComXsd(const std::filesystem::path &FileXml,
                                          const std::filesystem::path &FileXsd);

// The walk behind it: every element under 'no' (a document or an element), in document order, adds its
// reason unless it is empty or the same as the last one listed.
void ValidarNos(xmlNode *no, ValidacaoPorElemento &documento, std::vector<std::string> &lista);

} // namespace xmlutil
