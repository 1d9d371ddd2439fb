-- Neovim's built-in client against twsnip lsp: opens the file, asks for completion at the word
-- at TW_LINE/TW_COLUMN (the protocol's position: both from 0), applies the first item as the client
-- applies an edit, runs its command, types TW_VALUE over the first stop's value TW_OLD, writes
-- the file and quits. Anything that goes wrong is written to TW_REPORT, and Neovim exits 1.
local function env(name)
  local value = os.getenv(name)
  if value == nil then error('no ' .. name) end
  return value
end

local report = env('TW_REPORT')
local function finish(ok, message)
  local f = io.open(report, 'w')
  f:write((ok and 'ok' or 'failed') .. '\n' .. (message or '') .. '\n')
  f:close()
  vim.cmd(ok and 'qall!' or 'cquit! 1')
end

local ok, err = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(env('TW_FILE')))
  local bufnr = vim.api.nvim_get_current_buf()
  local client_id = vim.lsp.start_client({
    name = 'twsnip',
    cmd = { env('TW_SNIP'), '--library', env('TW_LIBRARY'), 'lsp' },
    root_dir = vim.fn.fnamemodify(env('TW_FILE'), ':h'),
  })
  assert(client_id, 'the client did not start')
  vim.lsp.buf_attach_client(bufnr, client_id)
  local client = vim.lsp.get_client_by_id(client_id)
  assert(vim.wait(20000, function() return client.initialized end), 'the server did not initialize')

  -- The place right after the word, where the cursor is in insert mode.
  local params = vim.lsp.util.make_position_params()
  params.position = { line = tonumber(env('TW_LINE')), character = tonumber(env('TW_COLUMN')) }
  local answer = client.request_sync('textDocument/completion', params, 20000, bufnr)
  assert(answer and answer.result, 'no completion: ' .. vim.inspect(answer))
  local item = answer.result.items[1]
  assert(item, 'no completion item')
  vim.lsp.util.apply_text_edits({ item.textEdit }, bufnr, 'utf-16')
  local done = client.request_sync('workspace/executeCommand', item.command, 20000, bufnr)
  assert(done and done.err == nil, 'the command failed: ' .. vim.inspect(done))

  -- The user types another value where the first stop's value is.
  local old, new = env('TW_OLD'), env('TW_VALUE')
  local lines = vim.api.nvim_buf_get_lines(bufnr, 0, -1, false)
  local replaced = false
  for i, line in ipairs(lines) do
    local from = line:find(old, 1, true)
    if from and not replaced then
      vim.api.nvim_buf_set_text(bufnr, i - 1, from - 1, i - 1, from - 1 + #old, { new })
      replaced = true
    end
  end
  assert(replaced, 'the value ' .. old .. ' is not in the text')
  vim.cmd('write')
  -- A request after the save is answered once the save was handled.
  client.request_sync('textDocument/completion', params, 20000, bufnr)
  client.request_sync('shutdown', nil, 20000, bufnr)
  client.notify('exit')
end)
if ok then finish(true) else finish(false, tostring(err)) end
