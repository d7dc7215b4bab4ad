" The zr script language. A line is known by its first word, in any letter case: a label
" (":"), an assignment ("%"), a block word, a command or a control creation line; references
" (%A) and calls (@upper(...)) are evaluated wherever a field is, quotes included.
if exists("b:current_syntax")
  finish
endif

syn case ignore

syn match zrVariable /\\\@<!%./ contained
syn match zrFunction /@[^ (]\+\ze\s*(/ contained
" Every "@" starts a call: one without its group fails when the line runs.
syn match zrStrayAt /@[^ (]*\%(\s*(\)\@!/ contained
syn region zrString start=/"/ end=/"\|$/ contained contains=zrVariable,zrFunction,zrStrayAt
syn cluster zrEvaluated contains=zrVariable,zrFunction,zrStrayAt,zrString

syn match zrNumber /\%(;\s*\)\@<=-\?\d\+\ze\s*\%(;\|)\?\s*$\)/ contained
syn region zrControlLine matchgroup=zrControl start=/^\s*\%(bitmap\|button\|check\|combo\|edit\|listbox\|progress\|radio\|text\)\%($\|[ (]\)\@=/ end=/$/ contains=zrNumber,zrString,zrControlName keepend
syn match zrControlName /\%(^\s*\a\+\s*(\=\s*\)\@<=[^; ]\+/ contained

syn region zrLine matchgroup=zrCommand start=/^\s*\%(dialog\|list\|inifile\|file\|directory\|parse\|runh\|runm\|runz\|run\|title\|info\|warn\)\%($\|[ (]\)\@=/ end=/$/ contains=@zrEvaluated,zrSubcommand keepend
syn match zrSubcommand /\%(^\s*dialog\s\+\)\@<=\%(create\|close\|title\|cursor\|show\|hide\|enable\|disable\|focus\|set\|clear\|clearsel\)\ze\s*\%(,\|$\)/ contained
syn match zrSubcommand /\%(^\s*list\s\+[^,]*,\s*\)\@<=\%(create\|add\|insert\|delete\|clear\|assign\|loadfile\|close\)\ze\s*\%(,\|$\)/ contained
syn match zrSubcommand /\%(^\s*\%(inifile\|file\|directory\)\s\+\)\@<=\%(open\|write\|copy\|delete\|rename\|change\|create\)\ze\s*\%(,\|$\)/ contained

syn region zrBlock matchgroup=zrKeyword start=/^\s*\%(if\|until\|break\)\%($\|[ (]\)\@=/ end=/$/ contains=@zrEvaluated keepend
syn match zrKeyword /^\s*\zs\%(else\|end\|repeat\|exit\)\ze\%($\|[ (]\)/

syn region zrAssignment matchgroup=zrAssigned start=/^\s*%./ end=/$/ contains=@zrEvaluated keepend
syn match zrLabel /^\s*:.*$/
syn match zrComment /^\s*rem\%($\|[ (]\)\@=.*$/

hi def link zrComment Comment
hi def link zrLabel Label
hi def link zrKeyword Conditional
hi def link zrCommand Statement
hi def link zrSubcommand Keyword
hi def link zrControl Type
hi def link zrControlName Identifier
hi def link zrAssigned Identifier
hi def link zrVariable Identifier
hi def link zrFunction Function
hi def link zrStrayAt Error
hi def link zrString String
hi def link zrNumber Number

let b:current_syntax = "zr"
