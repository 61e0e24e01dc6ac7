#pragma once
// The message identifiers the engine raises. They are built when the library is loaded; check errors are
// told apart by their identifier.

#include <ZObj/Message.h>

// A worker task of the multithreading recognizers manager failed.
extern const ZObj::CMessage ERR_PARALLEL_PROCESSING;
// Argument checks of the exported functions and of the engine's input readers (result code 3).
extern const ZObj::CMessage ERR_BAD_ARGUMENT;
// Pointer and alignment checks (result code 3).
extern const ZObj::CMessage ERR_BAD_POINTER;

// The regular-expression engine.
extern const ZObj::CMessage ERR_REGEXP_EXPRESSION_TOO_COMPLEX;
extern const ZObj::CMessage ERR_REGEXP_ESCAPE_MUST_BE_FOLLOWED_BY_CHARACTER;
extern const ZObj::CMessage ERR_REGEXP_INVALID_CHARACTER_CODE;
extern const ZObj::CMessage ERR_REGEXP_LEFT_ROUND_BRACKET_WITHOUT_RIGHT;
extern const ZObj::CMessage ERR_REGEXP_RIGHT_ROUND_BRACKET_WITHOUT_LEFT;
extern const ZObj::CMessage ERR_REGEXP_LEFT_SQUARE_BRACKET_WITHOUT_RIGHT;
extern const ZObj::CMessage ERR_REGEXP_RIGHT_SQUARE_BRACKET_WITHOUT_LEFT;
extern const ZObj::CMessage ERR_REGEXP_LOOP_QUALIFIER_NEEDS_ARGUMENT;
extern const ZObj::CMessage ERR_REGEXP_INVALID_SUBEXPRESSION;
extern const ZObj::CMessage ERR_REGEXP_DICTIONARY_REFERENCES_NOT_ALLOWED;
extern const ZObj::CMessage ERR_REGEXP_LEFT_BOUNDARY_OF_RANGE_NOT_FOUND;
extern const ZObj::CMessage ERR_REGEXP_RIGHT_BRACE_EXPECTED;
extern const ZObj::CMessage ERR_REGEXP_DIGIT_OR_MINUS_SIGN_EXPECTED;
extern const ZObj::CMessage ERR_REGEXP_LEFT_QUOTATION_WITHOUT_RIGHT;
extern const ZObj::CMessage ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER;
extern const ZObj::CMessage ERR_REGEXP_INVALID_REPETITION_INTERVAL;
extern const ZObj::CMessage ERR_REGEXP_REPETITION_EXPRESSION_NEEDS_ARGUMENT;
extern const ZObj::CMessage ERR_REGEXP_REPETITION_EXPRESSION_INVALID_NUMBER;
extern const ZObj::CMessage ERR_REGEXP_INTERNAL_SYNTAX_ERROR;

// User patterns and recognition parameters of the CJK recognizer.
extern const ZObj::CMessage MSG_RP_USER_PATTERN_LIGATUTRE_IS_TOO_LONG;
extern const ZObj::CMessage MSG_RP_USER_PATTERN_GRAPHEMES_LIMIT_EXCEEDED_WHEN_TRAINING;
extern const ZObj::CMessage ERR_REC_PARAMS_INVALID_ATTRIBUTE_VALUE;
extern const ZObj::CMessage ERR_REC_PARAMS_INCOMPATIBLE_ATTRIBUTES_VALUES;
