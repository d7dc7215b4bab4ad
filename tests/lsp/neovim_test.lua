-- Neovim's own client drives zrtool lsp on a faulty script: its diagnostics, a completion of
-- "@up", a hover on a command word, a jump from a button to its label and the rename of a
-- label. What it saw is written as JSON to $ZR_RESULT for neovim_test.py to judge.
local script = os.getenv("ZR_SCRIPT")
local result = {}
local function finish()
  local file = io.open(os.getenv("ZR_RESULT"), "w")
  file:write(vim.fn.json_encode(result))
  file:close()
  vim.cmd("qall!")
end

local ok, problem = pcall(function()
  -- The lines the manual gives for Neovim's configuration, with the zrtool under test.
  vim.api.nvim_create_autocmd("FileType", {
    pattern = "zr",
    callback = function(args)
      local client = vim.lsp.start_client({ name = "zr", cmd = { os.getenv("ZR_TOOL"), "lsp" } })
      vim.lsp.buf_attach_client(args.buf, client)
    end,
  })
  vim.cmd("edit " .. vim.fn.fnameescape(script))
  local buffer = vim.api.nvim_get_current_buf()
  -- The file type and the highlighting come from editors/vim, put first on the runtime path.
  result.filetype = vim.bo.filetype
  local function syntax(pattern, offset)
    for number, line in ipairs(vim.api.nvim_buf_get_lines(buffer, 0, -1, false)) do
      local column = line:find(pattern, 1, true)
      if column then
        return vim.fn.synIDattr(vim.fn.synID(number, column + (offset or 0), 1), "name")
      end
    end
  end
  result.syntax = {
    command = syntax("dialog create"), label = syntax(":go"), control = syntax("button"),
    stray = syntax("@up"), subcommand = syntax("create", 0),
  }
  vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20)
  result.diagnostics = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(result.diagnostics, { line = d.lnum, severity = d.severity, message = d.message })
  end

  -- Places are found by their text: the line and the column of the first match.
  local function place(pattern)
    for number, line in ipairs(vim.api.nvim_buf_get_lines(buffer, 0, -1, false)) do
      local column = line:find(pattern, 1, true)
      if column then return number, column - 1 end
    end
    error("no line holds " .. pattern)
  end
  local function request(method, line, column)
    vim.api.nvim_win_set_cursor(0, { line, column })
    local params = vim.lsp.util.make_position_params()
    local answers = vim.lsp.buf_request_sync(buffer, method, params, 10000) or {}
    for _, answer in pairs(answers) do return answer.result end
  end

  local line, column = place("@up")
  local completion = request("textDocument/completion", line, column + 3) or {}
  result.completion = {}
  for _, item in ipairs(completion.items or completion) do table.insert(result.completion, item.label) end

  line, column = place("dialog create")
  local hover = request("textDocument/hover", line, column + 2)
  result.hover = hover and hover.contents.value or ""

  line, column = place("button go")
  vim.api.nvim_win_set_cursor(0, { line, column + 8 })
  vim.lsp.buf.definition()
  vim.wait(10000, function() return vim.api.nvim_win_get_cursor(0)[1] ~= line end, 20)
  result.jumped_to = vim.api.nvim_get_current_line()

  line, column = place(":go")
  vim.api.nvim_win_set_cursor(0, { line, column + 1 })
  vim.lsp.buf.rename("start")
  vim.wait(10000, function() return vim.api.nvim_get_current_line() ~= ":go" end, 20)
  result.lines = vim.api.nvim_buf_get_lines(buffer, 0, -1, false)
end)
if not ok then result.problem = tostring(problem) end
finish()
